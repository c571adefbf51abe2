#include "LossCounts.h"

#include <QRegularExpression>

LossCounts LossCounts::in(const QString &log, const QString &table)
{
    const QRegularExpressionMatch line =
            QRegularExpression(QStringLiteral("Table '%1' was interrupted: the connection to the server was lost "
                                              "\\((.+)\\); (\\d+) of its rows reached the server, (\\d+) were on their "
                                              "way when it was lost \\(whether they arrived is unknown\\), (\\d+) were "
                                              "not sent\r\n")
                                       .arg(QRegularExpression::escape(table)))
                    .match(log);
    LossCounts counts;
    if (!line.hasMatch())
        return counts;
    counts.found = true;
    counts.reason = line.captured(1);
    counts.reached = line.captured(2).toLongLong();
    counts.onTheirWay = line.captured(3).toLongLong();
    counts.notSent = line.captured(4).toLongLong();
    return counts;
}
