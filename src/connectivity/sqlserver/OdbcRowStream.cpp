#include "connectivity/sqlserver/OdbcRowStream.h"

#include "connectivity/sqlserver/OdbcStatement.h"
#include "connectivity/sqlserver/RunningStatement.h"

OdbcRowStream::OdbcRowStream(std::unique_ptr<OdbcStatement> statement, std::shared_ptr<RunningStatement> running,
                             Failure failure, const QString &text)
    : m_statement(std::move(statement)), m_running(std::move(running)), m_failure(std::move(failure))
{
    RunningStatement::Publication published(*m_running, *m_statement);
    const bool opened = m_statement->open(text);
    const bool cancelAsked = published.withdraw();
    if (!opened)
        throw m_failure(m_statement->diagnostics(), cancelAsked);
}

OdbcRowStream::~OdbcRowStream() = default;

const QList<ColumnInfo> &OdbcRowStream::columns() const
{
    return m_statement->columns();
}

bool OdbcRowStream::fetch(QVariantList &values)
{
    RunningStatement::Publication published(*m_running, *m_statement);
    const OdbcStatement::Fetched fetched = m_statement->fetch(values);
    const bool cancelAsked = published.withdraw();
    if (fetched == OdbcStatement::Fetched::Failed)
        throw m_failure(m_statement->diagnostics(), cancelAsked);
    return fetched == OdbcStatement::Fetched::Row;
}
