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
};
