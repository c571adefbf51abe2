// One ODBC statement handle on an open connection, for a statement text run
// apart from Qt's driver: Qt allocates the handle inside its execute call, so
// no other thread could ever reach the handle of a statement that waits on
// the server, and it sets no time limit on the statement.
//
// run(), open() and fetch() may be stopped from another thread with
// cancel(), which ODBC allows for a statement executing synchronously
// (FreeTDS then sends the server an ATTENTION). The handle is freed only by the destructor, so the caller keeps
// cancel() and destruction apart (SqlServerProvider does it under a lock).
#pragma once

#include "connectivity/access/ColumnInfo.h"
#include "connectivity/sqlserver/OdbcDiagnostic.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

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
    // Runs text and stays at its first result that has columns, whose rows
    // fetch() then reads; a text that gives none has no columns and no rows.
    // False with diagnostics() saying why the server refused it.
    bool open(const QString &text);
    // The columns of the result open() reached.
    const QList<ColumnInfo> &columns() const { return m_columns; }
    enum class Fetched { Row, End, Failed };
    // The next row of that result: whole numbers as integers, Yes/No as a
    // bool, floating point as double, binary as bytes, and everything else
    // (text, decimals, dates, GUIDs) as the server's text, which keeps
    // every digit. Failed with diagnostics() saying why.
    Fetched fetch(QVariantList &values);
    // Asks the driver to stop run() on another thread.
    void cancel();

    const QList<Diagnostic> &diagnostics() const { return m_diagnostics; }

private:
    // How a column's values are read: the C type asked of the driver.
    enum class Reading { Integer, BigInteger, Truth, Floating, Bytes, Text };

    bool describeColumns();
    bool readValue(int column, QVariant &value);
    bool fail();

    void *m_handle = nullptr;
    QList<Diagnostic> m_diagnostics;
    QList<ColumnInfo> m_columns;
    QList<Reading> m_readings;
};
