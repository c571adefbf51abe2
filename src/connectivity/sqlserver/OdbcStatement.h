// One ODBC statement handle on an open connection, for a statement text run
// apart from Qt's driver: Qt allocates the handle inside its execute call, so
// no other thread could ever reach the handle of a statement that waits on
// the server, and it sets no time limit on the statement.
//
// run() may be stopped from another thread with cancel(), which ODBC allows
// for a statement executing synchronously (FreeTDS then sends the server an
// ATTENTION). The handle is freed only by the destructor, so the caller keeps
// cancel() and destruction apart (SqlServerProvider does it under a lock).
#pragma once

#include "connectivity/sqlserver/OdbcDiagnostic.h"

#include <QString>
#include <QStringList>

class OdbcStatement
{
public:
    using Diagnostic = OdbcDiagnostic;

    // Allocates a statement handle on connection (an SQLHDBC); throws DbError.
    explicit OdbcStatement(void *connection);
    ~OdbcStatement();
    OdbcStatement(const OdbcStatement &) = delete;
    OdbcStatement &operator=(const OdbcStatement &) = delete;

    // The seconds the driver waits for the server's answer before it asks
    // the server to cancel the statement; 0 waits for ever.
    void setTimeout(int seconds);
    // Runs text and reads past every result it gives. True when the server
    // ran it; false with diagnostics() saying why.
    bool run(const QString &text);
    // Asks the driver to stop run() on another thread.
    void cancel();

    const QList<Diagnostic> &diagnostics() const { return m_diagnostics; }

private:
    void *m_handle = nullptr;
    QList<Diagnostic> m_diagnostics;
};
