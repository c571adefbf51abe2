// One index of a source table as the index catalogue describes it: its name
// as the catalogue gives it, its kind and its columns in key order.
#pragma once

#include <QString>
#include <QStringList>

struct TableIndex
{
    enum class Kind { PrimaryKey, Unique, Plain };

    QString name;
    Kind kind = Kind::Plain;
    QStringList columns;   // empty when the source cannot tell them
    // Whether each column, in the order of columns, sorts descending; a
    // column past its end sorts ascending.
    QList<bool> descending;

    bool isDescending(qsizetype column) const { return column < descending.size() && descending[column]; }
};
