// The rows of a query read from a PostgreSQL session in libpq's single-row
// mode: one row is held at a time, whatever the size of the result. The
// results are asked of the session through a function that waits for each
// at most the session's time limit, so a server that stops answering fails
// the read as a lost connection, and a cancel stops it as it stops a
// statement.
//
// A session runs one statement at a time: before the session sends its next
// statement it ends the stream (abandon()), which reads off what is left.
#pragma once

#include "connectivity/access/DbError.h"
#include "connectivity/access/Provider.h"

#include <functional>

struct pg_result;

class PostgreSqlRowStream : public RowStream
{
public:
    // The session's next result, or nullptr after the last; throws DbError.
    using NextResult = std::function<pg_result *()>;
    // The error of a result the server failed.
    using Refusal = std::function<DbError(const pg_result *)>;

    // Reads the statement's first result, which names the columns; throws
    // the refusal when the server refused the statement.
    PostgreSqlRowStream(NextResult next, Refusal refusal);
    ~PostgreSqlRowStream() override;
    PostgreSqlRowStream(const PostgreSqlRowStream &) = delete;
    PostgreSqlRowStream &operator=(const PostgreSqlRowStream &) = delete;

    const QList<ColumnInfo> &columns() const { return m_columns; }
    bool fetch(QVariantList &values) override;
    // Reads off every result left, so that the session is free; a fetch
    // after it finds no more rows. Throws DbError.
    void abandon();
    // Called once when the stream has read its last result.
    void setEndHandler(std::function<void()> ended) { m_ended = std::move(ended); }
    // The session is gone: the stream ends without reading or calling back.
    void detach();

private:
    // Takes the result as the next row, or as the end; throws its refusal.
    bool take(pg_result *result, QVariantList &values);
    void end();

    NextResult m_next;
    Refusal m_refusal;
    std::function<void()> m_ended;
    QList<ColumnInfo> m_columns;
    QList<unsigned int> m_types;
    QVariantList m_firstRow;
    bool m_hasFirstRow = false;
    bool m_done = false;
};
