// What happened to one table: the counts the run logs and the first refusal.
#pragma once

#include <QString>

struct TableConversionResult
{
    qint32 statementsExecuted = 0;   // sent to the server, accepted or not
    qint32 statementsRefused = 0;
    qint64 rowsRead = 0;
    qint64 rowsWritten = 0;          // insert statements accepted (or reported, when nothing is executed)
    QString firstRefusal;            // the server's text for the first refused statement
    QString readError;               // the table's rows or the index catalogue could not be read

    bool failed() const { return statementsRefused > 0 || !readError.isEmpty(); }
};
