#include "connectivity/postgresql/PostgreSqlRowStream.h"

#include "connectivity/postgresql/PostgreSqlValue.h"

#include <libpq-fe.h>

#include <memory>

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

} // namespace

PostgreSqlRowStream::PostgreSqlRowStream(NextResult next, Refusal refusal)
    : m_next(std::move(next)), m_refusal(std::move(refusal))
{
    const Result first(m_next(), PQclear);
    if (!first) {
        m_done = true;
        return;
    }
    const ExecStatusType status = PQresultStatus(first.get());
    if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
        for (int i = 0; i < PQnfields(first.get()); ++i) {
            ColumnInfo column;
            column.name = QString::fromUtf8(PQfname(first.get(), i));
            m_types.append(PQftype(first.get(), i));
            column.type = PostgreSqlValue::adoTypeOf(m_types.last());
            m_columns.append(column);
        }
    }
    try {
        m_hasFirstRow = take(first.get(), m_firstRow);
    } catch (...) {
        abandon();
        throw;
    }
}

PostgreSqlRowStream::~PostgreSqlRowStream()
{
    try {
        abandon();
    } catch (const DbError &) {
        // A session lost or closed holds nothing more to read.
    }
    end();
}

bool PostgreSqlRowStream::fetch(QVariantList &values)
{
    if (m_hasFirstRow) {
        m_hasFirstRow = false;
        values = std::move(m_firstRow);
        return true;
    }
    if (m_done)
        return false;
    const Result result(m_next(), PQclear);
    return take(result.get(), values);
}

bool PostgreSqlRowStream::take(pg_result *result, QVariantList &values)
{
    if (!result) {
        m_done = true;
        end();
        return false;
    }
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_SINGLE_TUPLE) {
        values.clear();
        values.reserve(m_types.size());
        for (int i = 0; i < m_types.size(); ++i) {
            if (PQgetisnull(result, 0, i))
                values.append(QVariant());
            else
                values.append(PostgreSqlValue::fromText(PQgetvalue(result, 0, i), PQgetlength(result, 0, i),
                                                        m_types[i]));
        }
        return true;
    }
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
        // The end of the rows; the statement's last result follows (none).
        abandon();
        return false;
    }
    const DbError refusal = m_refusal(result);
    abandon();
    throw refusal;
}

void PostgreSqlRowStream::abandon()
{
    m_hasFirstRow = false;
    if (m_done)
        return;
    m_done = true;
    while (PGresult *rest = m_next())
        PQclear(rest);
    end();
}

void PostgreSqlRowStream::detach()
{
    m_done = true;
    m_hasFirstRow = false;
    m_next = nullptr;
    m_ended = nullptr;
}

void PostgreSqlRowStream::end()
{
    if (auto ended = std::exchange(m_ended, nullptr))
        ended();
}
