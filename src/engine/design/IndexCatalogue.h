// The indexes of the source's tables, from its index catalogue, which holds
// one row per column of every index of every table. The catalogue is read
// once and kept, so that a run over many tables does not walk it once per
// table; whoever opens another source calls forget().
#pragma once

#include "engine/design/TableIndex.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class Connection;

class IndexCatalogue
{
public:
    // The indexes of sTableName (matched exactly, with case) in the order the
    // catalogue first names them; the catalogue is read on first use. Throws
    // DbError when it cannot be read to its end (and tries again next time).
    QList<TableIndex> indexesOf(Connection &source, const QString &sTableName);
    void forget() { m_tables.reset(); }

    // One reading of the whole catalogue, for a caller that keeps nothing.
    static QList<TableIndex> read(Connection &source, const QString &sTableName);

private:
    static QHash<QString, QList<TableIndex>> readAll(Connection &source);

    std::optional<QHash<QString, QList<TableIndex>>> m_tables;
};
