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
// has left nothing behind.
#pragma once

#include "connectivity/qtsql/QtSqlProvider.h"

struct pg_conn;

class PostgreSqlProvider : public QtSqlProvider
{
public:
    PostgreSqlProvider();
    ~PostgreSqlProvider() override;

    bool acceptsRowBatches() const override { return true; }
    void startExecute(const QString &commandText) override;
    void finishExecute() override;
    bool acceptsRowCopy() const override { return true; }
    void startCopy(const QString &copyStatement, const QByteArray &rows) override;
    void useDatabase(const QString &name) override;

protected:
    void configure(QSqlDatabase &database, const ConnectionText &text) override;
    void afterOpen(QSqlDatabase &database) override;

private:
    // The client library's handle of the open connection; throws DbError when closed.
    pg_conn *handle();
    // The connection's last error, without the password.
    DbError connectionError(pg_conn *connection) const;
    bool m_started = false;
};
