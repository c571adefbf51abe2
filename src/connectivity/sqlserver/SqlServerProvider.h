// The provider "sqloledb": Microsoft SQL Server through Qt's ODBC driver and
// a DSN-less connection to FreeTDS or Microsoft's own ODBC driver. It reads
// "Data Source" (host,port), "User ID" and "Password" from the connection
// text and opens without naming a database, on the login's default one.
//
// Statements and queries run on ODBC statement handles of its own
// (OdbcStatement) over the connection Qt's driver opened, each with the
// connection's time limit, so that cancelRunning() can stop one that waits
// on the server, the reads of a query's rows too.
#pragma once

#include "connectivity/qtsql/QtSqlProvider.h"
#include "connectivity/sqlserver/OdbcDiagnostic.h"

#include <memory>

class OdbcRowStream;
class RunningStatement;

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
    // Read on our own statements, stopped by cancelRunning() and held to the
    // time limit like execute(); text, decimals and dates come as the
    // server's text, so that none loses a digit.
    std::unique_ptr<RowCursor> query(const QString &commandText) override;
    std::unique_ptr<RowStream> stream(const QString &commandText) override;
    // Cancels the statement that waits on the server, if one does.
    void cancelRunning() override;

    // The ODBC connection string for a connection text; throws DbError when
    // the text names no server or holds a value the driver cannot be given.
    static QString odbcConnectionString(const ConnectionText &text);

protected:
    void configure(QSqlDatabase &database, const ConnectionText &text) override;

private:
    // The connection's ODBC handle; throws DbError when closed.
    void *connectionHandle();

    // The error of a statement that failed with these records.
    static DbError failureOf(const QList<OdbcDiagnostic> &records, bool cancelAsked, int timeout,
                             const std::function<DbError(const QSqlError &)> &describe);
    std::unique_ptr<OdbcRowStream> openStream(const QString &commandText);

    int m_timeout = 0;
    // The statement that waits, for cancelRunning() on another thread; the
    // streams this provider opened share it.
    std::shared_ptr<RunningStatement> m_running;
};
