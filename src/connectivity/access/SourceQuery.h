// The one query the source is asked: every row of one table, the name between
// square brackets with a "]" inside it written "]]".
#pragma once

#include <QString>

namespace SourceQuery {

inline QString selectAll(const QString &tableName)
{
    return QStringLiteral("select * from [") + QString(tableName).replace(QStringLiteral("]"), QStringLiteral("]]"))
            + QLatin1Char(']');
}

} // namespace SourceQuery
