// The one query the source is asked: every row of one table, the name between
// square brackets with a "]" inside it written "]]". Built here and read back
// here, so that every source provider understands exactly what the converter
// sends.
#pragma once

#include <QString>
#include <optional>

namespace SourceQuery {

inline QString selectAll(const QString &tableName)
{
    return QStringLiteral("select * from [") + QString(tableName).replace(QStringLiteral("]"), QStringLiteral("]]"))
            + QLatin1Char(']');
}

// The table a query reads, or nothing when it is not that one query. Case and
// blanks between the words are free, and one closing ';' may follow.
std::optional<QString> tableOf(const QString &commandText);

} // namespace SourceQuery
