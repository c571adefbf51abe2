// Reads the indexes of one table from the source's index catalogue, which
// holds one row per column of every index of every table.
#pragma once

#include "engine/TableIndex.h"

#include <QList>

class Connection;

class IndexCatalogue
{
public:
    // The indexes of sTableName (matched exactly, with case) in the order the
    // catalogue first names them. Throws DbError when the catalogue cannot be
    // read to its end.
    static QList<TableIndex> read(Connection &source, const QString &sTableName);
};
