// A diagnostic record of an ODBC handle: its SQLSTATE and its text.
//
// A failed call leaves one record for each thing the driver and the server
// said, the server's reason usually first and the driver's summary last, so
// every record is read, by its number, in order.
#pragma once

#include <QList>
#include <QString>

struct OdbcDiagnostic
{
    QString state;
    QString text;

    // Every record of handle, of handleType (SQL_HANDLE_DBC, SQL_HANDLE_STMT, ...).
    static QList<OdbcDiagnostic> readAll(short handleType, void *handle);
    // Their texts, each once, one a line, in the order given.
    static QString describe(const QList<OdbcDiagnostic> &records);
};
