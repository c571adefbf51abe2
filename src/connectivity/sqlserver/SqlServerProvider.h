// The provider "sqloledb": Microsoft SQL Server through Qt's ODBC driver and
// a DSN-less connection to FreeTDS or Microsoft's own ODBC driver. It reads
// "Data Source" (host,port), "User ID" and "Password" from the connection
// text and opens without naming a database, on the login's default one.
//
// Statements run on ODBC statement handles of its own (OdbcStatement) over
// the connection Qt's driver opened, each with the connection's time limit,
// so that cancelRunning() can stop one that waits on the server; queries
// read their rows through Qt's driver.
#pragma once

#include "connectivity/qtsql/QtSqlProvider.h"

#include <mutex>

class OdbcStatement;

class SqlServerProvider : public QtSqlProvider
{
public:
    SqlServerProvider();
    ~SqlServerProvider() override;

    // Each execute() is one statement text, whose outcome the driver gives
    // alone, and the connection is never replaced behind the caller's back.
    bool acceptsRowBatches() const override { return true; }
    // A statement the server does not answer within the time limit is
    // cancelled and fails as a lost connection: a server that keeps a
    // statement waiting that long is taken as gone. One stopped by
    // cancelRunning() fails as interrupted.
    void execute(const QString &commandText) override;
    // Cancels the statement execute() is running, if any.
    void cancelRunning() override;

    // The ODBC connection string for a connection text; throws DbError when
    // the text names no server or holds a value the driver cannot be given.
    static QString odbcConnectionString(const ConnectionText &text);

protected:
    void configure(QSqlDatabase &database, const ConnectionText &text) override;

private:
    // The connection's ODBC handle; throws DbError when closed.
    void *connectionHandle();

    int m_timeout = 0;
    // Guards m_running and m_cancelAsked: the statement execute() runs is
    // published for cancelRunning() on another thread, and freed only once
    // it is withdrawn.
    std::mutex m_runningMutex;
    OdbcStatement *m_running = nullptr;
    bool m_cancelAsked = false;
};
