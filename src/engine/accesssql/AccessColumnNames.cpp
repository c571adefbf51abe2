#include "engine/accesssql/AccessColumnNames.h"

#include "engine/dialect/SqlDialect.h"

#include <QHash>

namespace {

// The name a column has in the output before any clash: its AS, or the
// column it reads.
QString ownName(const AccessColumnNames::Column &column)
{
    return column.alias.isEmpty() ? column.column : column.alias;
}

} // namespace

AccessColumnNames::Result AccessColumnNames::of(const QList<Column> &columns, const SqlDialect &dialect)
{
    Result result;
    result.names = QStringList(columns.size(), QString());
    // Access tells names apart without regard to case.
    QHash<QString, QList<qsizetype>> byName;
    for (qsizetype i = 0; i < columns.size(); ++i)
        byName[ownName(columns[i]).toLower()].append(i);

    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QList<qsizetype> &clash = byName.value(ownName(columns[i]).toLower());
        if (clash.size() < 2 || clash.first() != i)
            continue;
        const QString name = ownName(columns[i]);
        QHash<QString, qsizetype> qualifiers;
        for (const qsizetype k : clash) {
            const Column &column = columns[k];
            if (!column.alias.isEmpty()) {
                result.refusal = QStringLiteral("two of its columns are named '%1', one of them by an AS, and the "
                                                "names Access gives such columns are not known")
                                         .arg(name);
                return result;
            }
            if (column.qualifier.isEmpty()) {
                result.refusal = QStringLiteral("two of its columns are named '%1', one of them without its table, "
                                                "and the names Access gives such columns are not known")
                                         .arg(name);
                return result;
            }
            if (qualifiers.contains(column.qualifier.toLower())) {
                result.refusal = QStringLiteral("it outputs %1.%2 twice, and the names Access gives such columns are "
                                                "not known")
                                         .arg(column.qualifier, column.column);
                return result;
            }
            qualifiers.insert(column.qualifier.toLower(), k);
            result.names[k] = column.qualifier + u'.' + column.column;
        }
    }

    // The names given must not meet another column's, nor pass what the
    // destination keeps of a name.
    QHash<QString, qsizetype> taken;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString name = result.names[i].isEmpty() ? ownName(columns[i]) : result.names[i];
        if (taken.contains(name.toLower())) {
            result.refusal = QStringLiteral("two of its columns are named '%1'").arg(name);
            return result;
        }
        taken.insert(name.toLower(), i);
        if (result.names[i].isEmpty() && columns[i].alias.isEmpty())
            continue;
        if (const QString why = dialect.nameRefusal(dialect.casedName(name)); !why.isEmpty()) {
            result.refusal = QStringLiteral("its column named '%1' needs a shorter name: %2").arg(name, why);
            return result;
        }
        // Reports and code know the column by this name: it is not changed.
        if (const QString why = dialect.nameChange(name); !why.isEmpty()) {
            result.refusal = QStringLiteral("its column named '%1' cannot keep its name: %2").arg(name, why);
            return result;
        }
    }
    return result;
}
