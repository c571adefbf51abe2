// What happened to one table: the counts the run logs, the first refusal and
// whatever could not be read or written, so that a table that lost anything
// is never logged as converted.
//
// Every row read is counted once, in exactly one of the row counts:
// rowsRead = rowsWritten + rowsRefused + rowsInFlight + rowsNotSent + rowsLost.
#pragma once

#include <QString>
#include <QStringList>

struct TableConversionResult
{
    qint32 statementsExecuted = 0;   // sent to the server, accepted or not
    qint32 statementsRefused = 0;
    qint64 rowsRead = 0;
    qint64 rowsWritten = 0;          // insert statements accepted (or reported, when nothing is executed)
    qint64 rowsRefused = 0;          // insert statements refused: by the server (each also in
                                     // statementsRefused) or for a value it has no literal for
    qint64 rowsInSource = -1;        // the source cursor's row count; -1 when the table could not be opened
    // Rows sent when the connection went, whose arrival the server never
    // confirmed: some or all of them may be on the server, or none.
    qint64 rowsInFlight = 0;
    // Rows read but never sent: the connection had gone before their turn.
    qint64 rowsNotSent = 0;
    // Rows the server took and then undid, so that none of them is there: the
    // transaction that held them was rolled back, or their statement was
    // stopped for the run's cancel.
    qint64 rowsLost = 0;
    QString firstRefusal;            // the server's text for the first refused statement
    // The table's rows or its index catalogue could not be read (then nothing
    // was produced), or a row could not be read part way through the copy.
    QString readError;
    // Values that have no literal in the destination (a date column holding
    // text that is no date, a number the server cannot hold): counted here,
    // with the first one's description. Their rows go neither to the server
    // nor into the script: each counts in rowsRefused and is handed to the
    // refused rows.
    qint64 unwritableValues = 0;
    QString firstUnwritableValue;
    // The closing flush was refused. It changes no data, so the table does not
    // fail for it, but the run may say so.
    bool flushRefused = false;
    // What the log should say of the table although nothing was lost (a
    // column whose values are copies of what Access computed, a row count
    // its definition gets wrong), each naming the column where there is one.
    QStringList warnings;
    // What the destination does not get (an index its server cannot create
    // on the column's type), each with the reason: the table fails for it.
    QStringList notCarriedOver;
    // Why nothing was sent to the destination's table after all (a kept
    // table of another shape); the table fails for it.
    QString destinationRefusal;
    // The connection to the server was lost during the table (the server's
    // or the client library's text): the table stopped there, and nothing
    // after it was sent. rowsWritten counts the rows the server confirmed.
    QString connectionLost;
    // The row copy stopped at the cancel flag with rows still unread.
    bool rowsCut = false;
    // The create statement was accepted (or, when nothing is executed,
    // reported): constraints of later statements may refer to the table.
    bool tableCreated = false;
    // The destination's table of the name was kept, with the source's
    // columns: a view may read it.
    bool tableKept = false;
    // What of the source's design (a default, a validation rule, a counter)
    // did not reach the destination, one line each. Every row is there, so
    // the table does not fail for it.
    QStringList designGaps;

    // The rows read that are accounted for; equal to rowsRead.
    qint64 rowsAccountedFor() const { return rowsWritten + rowsRefused + rowsInFlight + rowsNotSent + rowsLost; }

    bool failed() const
    {
        return statementsRefused > 0 || !readError.isEmpty() || unwritableValues > 0 || !notCarriedOver.isEmpty()
                || !destinationRefusal.isEmpty() || !connectionLost.isEmpty();
    }
};
