// The closing report of a run: one TableReport per checked table in list
// order, the files the run wrote, and the totals. Shown as a text table after
// the log (the command line prints it, the wizard shows it as a grid) and
// written as JSON for scripts.
#pragma once

#include "run/TableReport.h"

#include <QByteArray>
#include <QList>
#include <QString>

class RunReport
{
public:
    QList<TableReport> tables;
    bool verifying = false;      // tables were read back and compared
    bool cancelled = false;
    QString dumpFile;            // the script, when one was written
    QString rejectsFile;         // the refused rows' file, when one was written
    qint64 rowsKept = 0;         // refused rows written to it
    QString rejectsError;        // why refused rows could not all be kept

    struct Totals
    {
        int tables = 0;
        int converted = 0;
        int failed = 0;
        int incomplete = 0;
        int notStarted = 0;
        int verified = 0;
        int differs = 0;
        qint64 rowsInSource = 0;   // of the tables whose count is known
        qint64 rowsRead = 0;
        qint64 rowsWritten = 0;
        qint64 rowsRefused = 0;
        qint64 rowsInFlight = 0;
        qint64 rowsNotSent = 0;
        qint64 rowsLost = 0;
        qint64 rowsNotRead = 0;
        qint64 milliseconds = 0;
    };
    Totals totals() const;

    // The tables that did not arrive whole first, then the others, each
    // group in list order.
    QList<TableReport> failedFirst() const;

    // The tables by status, in the words of the closing table's total line:
    // "1 converted, 1 failed, 2 not started".
    QString statusCounts() const;

    // The closing table, its lines ending in lineEnd, the last one too.
    QString text(const QString &lineEnd) const;
    QByteArray json() const;

    // "verified", "differs: N rows", "unreadable" or "-" when not checked.
    static QString verificationText(const TableVerification &verification);
    static QString seconds(qint64 milliseconds);
};
