// What the closing report tells of one table: its counts, the time it took,
// its status word, the first refusal, its warnings and its verification.
// Invariant of a table whose rows were copied: rowsRead = rowsWritten +
// rowsRefused + rowsInFlight + rowsNotSent + rowsLost, and rowsNotRead is
// what the source held beyond rowsRead.
#pragma once

#include "engine/verify/TableVerification.h"

#include <QString>
#include <QStringList>

struct TableReport
{
    enum class Status {
        NotStarted,   // the run ended (cancelled, or its script failed) before it
        Converted,    // everything arrived
        Failed,       // something was refused, unread, unwritten, or differs
        Incomplete,   // cancelled while it was converted
    };

    QString name;
    Status status = Status::NotStarted;
    bool withData = true;        // its rows were to be copied
    qint64 rowsInSource = -1;    // -1 when not known
    qint64 rowsRead = 0;
    qint64 rowsWritten = 0;
    qint64 rowsRefused = 0;
    qint64 rowsInFlight = 0;     // on their way when the server was lost: whether they arrived is unknown
    qint64 rowsNotSent = 0;      // read, but not sent: the server had been lost
    qint64 rowsLost = 0;         // taken by the server, then undone (a rolled-back transaction)
    qint64 rowsNotRead = 0;
    qint64 milliseconds = 0;
    QString failure;             // why it failed, as the log says
    QString firstRefusal;        // the server's text for the first refused statement
    QStringList warnings;        // told, though nothing was lost
    QStringList notCarriedOver;  // what the destination did not get, each with its reason
    TableVerification verification;

    static QString statusWord(Status status)
    {
        switch (status) {
        case Status::NotStarted: return QStringLiteral("not started");
        case Status::Converted: return QStringLiteral("converted");
        case Status::Failed: return QStringLiteral("failed");
        case Status::Incomplete: return QStringLiteral("incomplete");
        }
        return QString();
    }
};
