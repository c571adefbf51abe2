// The rows of one index are gathered by index name, in the catalogue's row
// order, which is the order of the index's columns. Gathering by name rather
// than by consecutive rows keeps an index whole even from a provider that
// interleaves the rows of several indexes.
#include "engine/design/IndexCatalogue.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/Recordset.h"

#include <algorithm>
#include <memory>

QHash<QString, QList<TableIndex>> IndexCatalogue::readAll(Connection &source)
{
    QHash<QString, QList<TableIndex>> tables;
    std::unique_ptr<Recordset> rows = source.openSchema(Ado::adSchemaIndexes);
    while (!rows->eof()) {
        const Fields &fields = rows->fields();
        QList<TableIndex> &indexes = tables[fields.item(QStringLiteral("TABLE_NAME")).value().toString()];
        const QString indexName = fields.item(QStringLiteral("INDEX_NAME")).value().toString();
        auto group = std::find_if(indexes.begin(), indexes.end(),
                                  [&](const TableIndex &index) { return index.name == indexName; });
        if (group == indexes.end()) {
            TableIndex index;
            index.name = indexName;
            if (fields.item(QStringLiteral("PRIMARY_KEY")).value().toBool())
                index.kind = TableIndex::Kind::PrimaryKey;
            else if (fields.item(QStringLiteral("UNIQUE")).value().toBool())
                index.kind = TableIndex::Kind::Unique;
            indexes.append(index);
            group = indexes.end() - 1;
        }
        // A row without a column name stands for an index whose columns the source cannot tell.
        const QString column = fields.item(QStringLiteral("COLUMN_NAME")).value().toString();
        if (!column.isEmpty()) {
            group->columns.append(column);
            // As ADO gives it: 1 ascending, 2 descending; a provider that
            // leaves the column out sorts every key ascending.
            const Field *collation = fields.find(QStringLiteral("COLLATION"));
            group->descending.append(collation && collation->value().toInt() == 2);
        }
        rows->moveNext();
    }
    rows->close();
    return tables;
}

QList<TableIndex> IndexCatalogue::indexesOf(Connection &source, const QString &sTableName)
{
    if (!m_tables)
        m_tables = readAll(source);
    return m_tables->value(sTableName);
}

QList<TableIndex> IndexCatalogue::read(Connection &source, const QString &sTableName)
{
    return readAll(source).value(sTableName);
}
