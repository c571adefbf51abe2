// The provider "PostgreSQL": PostgreSQL servers through Qt's PostgreSQL
// driver. It reads "Data Source" (host,port; the port 5432 when none is
// given), "User ID" and "Password" from the connection text. A PostgreSQL
// connection is always to one database: it opens on the server's maintenance
// database "postgres", and useDatabase()
// opens a new connection to the target with the same login.
//
// Statements sent ahead and rows in the server's copy format go through the
// client library (libpq) on the driver's own connection, which Qt's driver
// does not offer; each is finished, all its results read, before anything
// else runs on the connection. Every statement runs in autocommit, so a
// CREATE DATABASE is outside any transaction and a refused statement or copy
// has left nothing behind. Statements run that way too, so that each waits
// for the server at most the connection's time limit and can be cancelled
// from another thread. Queries read their rows through the client library
// too, one row at a time (PostgreSqlRowStream).
//
// Every text goes out on the extended query protocol, which takes exactly
// one statement: a text that holds a second one is refused by the server
// before anything of it runs.
#pragma once

#include "connectivity/qtsql/QtSqlProvider.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

class PostgreSqlRowStream;
struct pg_cancel;
struct pg_conn;
struct pg_result;

class PostgreSqlProvider : public QtSqlProvider
{
public:
    PostgreSqlProvider();
    ~PostgreSqlProvider() override;

    bool acceptsRowBatches() const override { return true; }
    // A statement the server does not answer within the time limit fails as
    // a lost connection, and the connection is given up; one stopped by
    // cancelRunning() fails as interrupted.
    void execute(const QString &commandText) override;
    void startExecute(const QString &commandText) override;
    void finishExecute() override;
    bool acceptsRowCopy() const override { return true; }
    void startCopy(const QString &copyStatement, const QByteArray &rows) override;
    std::unique_ptr<RowCursor> query(const QString &commandText) override;
    // Rows as the server sends them; the stream must be let go before the
    // provider is closed or sends its next statement, which ends it.
    std::unique_ptr<RowStream> stream(const QString &commandText) override;
    void useDatabase(const QString &name) override;
    // Asks the server, over a connection of libpq's own, to cancel what
    // this session runs; returns when the server has taken the request, or
    // after two seconds of a server that does not.
    void cancelRunning() override;

protected:
    void configure(QSqlDatabase &database, const ConnectionText &text) override;
    void afterOpen(QSqlDatabase &database) override;

private:
    // The client library's handle of the open connection; throws DbError when closed.
    pg_conn *handle();
    // The connection's last error, without the password.
    DbError connectionError(pg_conn *connection) const;
    // The server's refusal, or a lost connection when libpq has lost it.
    DbError failure(pg_conn *connection, const QString &refusal, const QString &state);
    // Waits until the started statement's answer is in, at most until the
    // time limit from its sending; throws a lost connection after that.
    void awaitAnswer(pg_conn *connection);
    // The started statement's next result within the time limit, or nullptr
    // after its last; the limit starts again with each result.
    pg_result *nextResult(pg_conn *connection);
    // Sends one statement on the extended protocol; throws DbError.
    void send(pg_conn *connection, const QString &commandText);
    // Reads off the rows of a stream still being read.
    void endReading();
    PostgreSqlRowStream *m_reading = nullptr;
    bool m_started = false;
    std::chrono::steady_clock::time_point m_startedAt;
    int m_timeout = 0;
    // Guards m_cancel and m_cancelAsked against cancelRunning() on another thread.
    std::mutex m_cancelMutex;
    std::shared_ptr<pg_cancel> m_cancel;
    bool m_cancelAsked = false;
    // A cancel request is on its way; shared with its thread, which may
    // outlive the provider.
    std::shared_ptr<std::atomic<bool>> m_cancelling = std::make_shared<std::atomic<bool>>(false);
};
