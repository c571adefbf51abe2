// What the dialect definitions share to write their data down: a type table
// from rows of ADO type numbers, a set of reserved words from a list, and the
// date-time type that keeps the source's fractional seconds.
#pragma once

#include "engine/dialect/SqlDialect.h"

#include <QHash>
#include <QSet>
#include <initializer_list>
#include <utility>

namespace DialectTables {

inline QSet<QString> wordSet(const char *const *words)
{
    QSet<QString> set;
    for (; *words; ++words)
        set.insert(QString::fromLatin1(*words));
    return set;
}

inline QHash<int, SqlDialect::ColumnType> typeTable(
        std::initializer_list<std::pair<std::initializer_list<int>, SqlDialect::ColumnType>> rows)
{
    QHash<int, SqlDialect::ColumnType> table;
    for (const auto &[adoTypes, type] : rows) {
        for (int adoType : adoTypes)
            table.insert(adoType, type);
    }
    return table;
}

// A date-time type with as many fractional digits as the source's, up to maxDigits.
inline SqlDialect::ColumnType fractionalSeconds(const QString &name, int maxDigits, const QString &withoutFraction)
{
    SqlDialect::ColumnType type(name, SqlDialect::SizeRule::FractionalSeconds, withoutFraction);
    type.maxSize = maxDigits;
    return type;
}

} // namespace DialectTables
