// The names of one run that would meet on the destination although their
// source names differ: two tables (or a table and a saved query's view) whose
// names are the same but for their case, or become the same once the
// dialect's name rule has fitted them. The first of them, in the order given,
// keeps its name; each later one gets a name of its own, the dialect's rule
// with the suffix taken from its source name, so that no two objects of the
// source become one on the destination. Names that meet nothing are not
// held here: the dialect's rule alone decides them.
//
// A changed name is the source name's everywhere it stands: in every
// statement, the verification, the foreign keys and the views.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class SqlDialect;

class DestinationNames
{
public:
    // Takes the names of one namespace (the tables and views of the
    // database, or the columns of one table) in their order, and gives each
    // that meets an earlier one a name of its own. The names compare as the
    // destinations compare them at their widest: without regard to case.
    void add(const SqlDialect &dialect, const QStringList &sourceNames);

    // The same for the columns of one table, which meet only each other.
    void addColumns(const SqlDialect &dialect, const QString &sourceTable, const QStringList &sourceColumns);

    // The name the destination gives a source name that met another, or
    // nothing when it met none.
    std::optional<QString> renamed(const QString &sourceName) const;
    std::optional<QString> renamedColumn(const QString &sourceTable, const QString &sourceColumn) const;
    // Whether some table has a column of this name that met another.
    bool hasRenamedColumn(const QString &sourceColumn) const { return m_renamedColumnNames.contains(sourceColumn); }
    // The source name it met, for the log; empty when it met none.
    QString metName(const QString &sourceName) const { return m_met.value(sourceName); }
    QString metColumn(const QString &sourceTable, const QString &sourceColumn) const
    {
        return m_metColumns.value(columnKey(sourceTable, sourceColumn));
    }

private:
    static QString columnKey(const QString &table, const QString &column) { return table + QChar(0) + column; }
    // Gives each of the names that meets an earlier one its own; nameOf is
    // the destination's name of a source name as it stands, renamed what
    // met another.
    template<typename NameOf, typename Rename>
    static void separate(const SqlDialect &dialect, const QStringList &sourceNames, NameOf nameOf, Rename rename);

    QHash<QString, QString> m_renamed;
    QHash<QString, QString> m_met;
    QHash<QString, QString> m_renamedColumns;   // by columnKey
    QHash<QString, QString> m_metColumns;
    QSet<QString> m_renamedColumnNames;
};
