// A relationship of the source between two tables: the columns of the
// referring table (the many side) and those they refer to, pair by pair, and
// what Access does to the referring rows when a referred row's key changes
// or the row is deleted. Only an enforced relationship constrains the rows.
#pragma once

#include <QString>
#include <QStringList>

struct Relationship
{
    enum class Action { NoAction, Cascade, SetNull };

    QString name;
    QString table;
    QStringList columns;
    QString referencedTable;
    QStringList referencedColumns;
    Action onUpdate = Action::NoAction;
    Action onDelete = Action::NoAction;
    bool enforced = true;
};
