/*
 * Gives a source name a destination name of its own when the name the dialect makes of it is
 * already taken, compared case-folded. Both adding functions run the same loop in separate(),
 * passing in how a name is formed and where a changed one is recorded; the lookups read those
 * records, so names must be added first. Each call starts with no names taken, so names that could
 * meet must come in the same call.
 */
#include "engine/dialect/DestinationNames.h"

#include "engine/dialect/SqlDialect.h"

#include <QSet>

template<typename NameOf, typename Rename>
void DestinationNames::separate(const SqlDialect &dialect, const QStringList &sourceNames, NameOf nameOf,
                                Rename rename)
{
    QHash<QString, QString> taken;   // the destination's names, case-folded, and their source names
    QSet<QString> seen;
    for (const QString &source : sourceNames) {
        // A source name listed twice would otherwise meet its own earlier entry and be renamed
        // against itself.
        if (seen.contains(source))
            continue;
        seen.insert(source);
        const QString name = nameOf(source);
        const auto met = taken.constFind(name.toCaseFolded());
        if (met == taken.constEnd()) {
            taken.insert(name.toCaseFolded(), source);
            continue;
        }
        // A name of its own, which may itself meet a name of the source
        // made to look like one: then counted on until it meets none.
        QString own = dialect.separateName(dialect.casedName(source), source);
        // When that name is taken too, "#1", "#2" and so on are put after the source name handed
        // to separateName() until the result is free.
        for (int count = 1; taken.contains(own.toCaseFolded()); ++count)
            own = dialect.separateName(dialect.casedName(source), source + QLatin1Char('#') + QString::number(count));
        taken.insert(own.toCaseFolded(), source);
        rename(source, own, *met);
    }
}

void DestinationNames::add(const SqlDialect &dialect, const QStringList &sourceNames)
{
    separate(
            dialect, sourceNames, [&](const QString &source) { return dialect.destinationName(source); },
            [&](const QString &source, const QString &own, const QString &met) {
                m_renamed.insert(source, own);
                m_met.insert(source, met);
            });
}

void DestinationNames::addColumns(const SqlDialect &dialect, const QString &sourceTable,
                                  const QStringList &sourceColumns)
{
    separate(
            dialect, sourceColumns,
            [&](const QString &source) { return dialect.columnName(sourceTable, source); },
            [&](const QString &source, const QString &own, const QString &met) {
                // The key joins table and column with a null character, so that "ab" with "c" and
                // "a" with "bc" stay apart.
                m_renamedColumns.insert(columnKey(sourceTable, source), own);
                m_metColumns.insert(columnKey(sourceTable, source), met);
                m_renamedColumnNames.insert(source);
            });
}

std::optional<QString> DestinationNames::renamed(const QString &sourceName) const
{
    const auto found = m_renamed.constFind(sourceName);
    if (found == m_renamed.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<QString> DestinationNames::renamedColumn(const QString &sourceTable, const QString &sourceColumn) const
{
    const auto found = m_renamedColumns.constFind(columnKey(sourceTable, sourceColumn));
    if (found == m_renamedColumns.constEnd())
        return std::nullopt;
    return *found;
}
