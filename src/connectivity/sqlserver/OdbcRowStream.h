// The rows of a query read on an ODBC statement of our own, as the server
// sends them: each fetch may wait on the server, and a cancel from another
// thread (RunningStatement) stops it there, as it stops a statement run.
#pragma once

#include "connectivity/access/DbError.h"
#include "connectivity/access/Provider.h"
#include "connectivity/sqlserver/OdbcDiagnostic.h"

#include <functional>
#include <memory>

class OdbcStatement;
class RunningStatement;

class OdbcRowStream : public RowStream
{
public:
    // The error for a call that failed with these records; cancelAsked
    // says whether a cancel was asked while it waited.
    using Failure = std::function<DbError(const QList<OdbcDiagnostic> &records, bool cancelAsked)>;

    // Runs text on statement, with a cancel reaching it through running;
    // throws the failure's error when the server refuses it.
    OdbcRowStream(std::unique_ptr<OdbcStatement> statement, std::shared_ptr<RunningStatement> running,
                  Failure failure, const QString &text);
    ~OdbcRowStream() override;

    const QList<ColumnInfo> &columns() const;
    bool fetch(QVariantList &values) override;

private:
    std::unique_ptr<OdbcStatement> m_statement;
    std::shared_ptr<RunningStatement> m_running;
    Failure m_failure;
};
