// The design statements and clauses of one table: identity, NOT NULL and
// DEFAULT in its create statement, what its rows need to keep their
// AutoNumber keys, and the counter and CHECK constraints added once the rows
// and keys are in. Whatever of the design does not translate is collected as
// a line for the log, so that nothing is left out in silence.
#pragma once

#include "engine/design/TableDesign.h"
#include "engine/design/TableIndex.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Fields;
class SqlDialect;

class TableDesignWriter
{
public:
    // A statement after the keys and what it carries, for the log when the
    // server refuses it.
    struct Step
    {
        QString sql;
        QString what;
    };

    // name gives a source column's or table's name as it stands in
    // statements. columnsHoldingNulls are the required columns that hold
    // Nulls in the source, which stay nullable so that every row arrives.
    TableDesignWriter(const SqlDialect &dialect, const QString &sTableName, const TableDesign &design, const Fields &fields,
                      const QList<TableIndex> &indexes, const QStringList &types,
                      std::function<QString(const QString &)> name, const QStringList &columnsHoldingNulls);

    // What follows the type of column i in the create statement.
    QString columnClauses(int i, bool isKeyColumn) const;

    // Where the insert statements go: the table's name and, when the rows
    // keep AutoNumber keys the server would otherwise make, its column list.
    QString insertTarget(const QString &tableName) const;
    QStringList beforeRows(const QString &tableName) const;
    QStringList afterRows(const QString &tableName) const;
    QList<Step> afterKeys(const QString &tableName) const;

    // The required columns that the source's rows must be checked for Nulls.
    static QStringList requiredColumns(const TableDesign &design, const Fields &fields, const QList<TableIndex> &indexes);

    // The AutoNumber column, -1 for none.
    int counterColumn() const;

    // Lines for the log: what of the design was not carried over, and why.
    const QStringList &gaps() const { return m_notCarriedOver; }

private:
    const ColumnDesign *designOf(int i) const;
    // The description as a literal of the dialect, or empty when there is
    // none or it cannot be kept (then named in the log).
    QString commentLiteral(const QString &description, const QString &what);

    const SqlDialect &m_dialect;
    const TableDesign &m_design;
    const Fields &m_fields;
    const QList<TableIndex> &m_indexes;
    const QStringList &m_types;
    std::function<QString(const QString &)> m_name;
    QStringList m_columnsHoldingNulls;
    QStringList m_defaults;           // per column: the DEFAULT text, empty for none
    QStringList m_comments;           // per column: the comment as a literal, empty for none
    QString m_tableComment;
    QString m_sTableName;
    QStringList m_notCarriedOver;
    struct Check
    {
        QString name;        // as it stands in statements
        QString condition;
        QString what;
    };
    QList<Check> m_checks;
};
