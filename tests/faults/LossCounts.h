// What the log says became of a table's rows when its server was lost: the
// rows that reached it, those on their way (whether they arrived is
// unknown) and those not sent, which together must be the source's rows.
#pragma once

#include <QString>

struct LossCounts
{
    bool found = false;
    QString reason;      // the log's text for the loss
    qint64 reached = 0;
    qint64 onTheirWay = 0;
    qint64 notSent = 0;

    // The table's "was interrupted" line in log; found is false without one.
    static LossCounts in(const QString &log, const QString &table);
    qint64 total() const { return reached + onTheirWay + notSent; }
};
