/*
 * Joins an index's columns, named through nameOf, with bare commas: A and a descending B give "A,B
 * DESC".
 */
#include "engine/design/IndexColumns.h"

QString IndexColumns::list(const TableIndex &index, const std::function<QString(const QString &)> &nameOf)
{
    QStringList columns;
    for (qsizetype c = 0; c < index.columns.size(); ++c)
        columns.append(nameOf(index.columns[c]) + (index.isDescending(c) ? QStringLiteral(" DESC") : QString()));
    return columns.join(QLatin1Char(','));
}
