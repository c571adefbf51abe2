#include "connectivity/jet/JetCatalogueRowsets.h"

#include "connectivity/access/DbError.h"
#include "connectivity/jet/JetDatabase.h"
#include "connectivity/jet/JetIndexDefinitions.h"
#include "connectivity/jet/JetListCursor.h"

#include <mdbtools.h>

namespace {

// Index kinds in a table definition.
constexpr int primaryKeyIndex = 1;
constexpr int relationshipIndex = 2;

ColumnInfo textColumn(const char *name)
{
    return ColumnInfo{QString::fromLatin1(name), Ado::adVarWChar, 255, 0, 0, true};
}

ColumnInfo booleanColumn(const char *name)
{
    return ColumnInfo{QString::fromLatin1(name), Ado::adBoolean, 2, 0, 0, true};
}

// The rows of an index as its definition gives it; one row without a column
// when the definition does not name columns that exist.
void appendDefinitionRows(const QString &tableName, const MdbTableDef *table, const QString &indexName,
                          bool primaryKey, const QList<JetIndexDefinition> &definitions, QList<QVariantList> &rows)
{
    for (const JetIndexDefinition &definition : definitions) {
        if (definition.name != indexName)
            continue;
        QStringList columns;
        for (const int number : definition.columnNumbers) {
            for (guint c = 0; c < table->columns->len; ++c) {
                const auto *column = static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, c));
                if (column->col_num == number)
                    columns.append(QString::fromUtf8(column->name));
            }
        }
        if (columns.isEmpty() || columns.size() != definition.columnNumbers.size())
            break;
        for (const QString &column : std::as_const(columns))
            rows.append(QVariantList{tableName, indexName, primaryKey, primaryKey || definition.unique, column});
        return;
    }
    rows.append(QVariantList{tableName, indexName, primaryKey, primaryKey, QVariant()});
}

void appendIndexRows(JetDatabase &database, const JetCatalogueObject &object, QList<QVariantList> &rows)
{
    std::optional<QList<JetIndexDefinition>> definitions;
    MdbTableDef *table = database.readTable(object, true);
    const std::unique_ptr<MdbTableDef, void (*)(MdbTableDef *)> owner(table, JetDatabase::freeTable);
    for (guint i = 0; i < table->indices->len; ++i) {
        const auto *index = static_cast<const MdbIndex *>(g_ptr_array_index(table->indices, i));
        if (index->index_type == relationshipIndex)
            continue;
        const bool primaryKey = index->index_type == primaryKeyIndex;
        const bool unique = primaryKey || (index->flags & MDB_IDX_UNIQUE);
        const QString indexName = QString::fromUtf8(index->name);
        const unsigned keys = qMin<unsigned>(index->num_keys, MDB_MAX_IDX_COLS);
        // libmdb loses the columns of some indexes: they are read from the
        // definition here, and an index whose columns cannot be found even
        // there is listed without a column, so that it is named as not
        // converted rather than dropped.
        if (keys == 0) {
            if (!definitions)
                definitions = JetIndexDefinitions::parse(database.header().isJet3() ? QByteArray()
                                                                                     : database.tableDefinition(object))
                                      .value_or(QList<JetIndexDefinition>());
            appendDefinitionRows(object.name, table, indexName, primaryKey, *definitions, rows);
            continue;
        }
        for (unsigned k = 0; k < keys; ++k) {
            // Key columns are numbered from 1 in the table's column order.
            const int number = index->key_col_num[k];
            if (number < 1 || guint(number) > table->columns->len)
                throw DbError(database.damaged(
                        QStringLiteral("index '%1' of table '%2' names a column that does not exist")
                                .arg(indexName, object.name)));
            const auto *column = static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, number - 1));
            rows.append(QVariantList{object.name, indexName, primaryKey, unique, QString::fromUtf8(column->name)});
        }
    }
}

} // namespace

std::unique_ptr<RowCursor> JetCatalogueRowsets::tables(const JetDatabase &database)
{
    QList<QVariantList> rows;
    for (const JetCatalogueObject &object : database.catalogue()) {
        const QString type = object.tableType();
        if (!type.isEmpty())
            rows.append(QVariantList{object.name, type});
        // A table's complex columns follow it, each as a table of its own.
        for (const JetComplexColumn &column : database.complexColumns()) {
            if (object.isUserTable() && column.parentTable == object.name)
                rows.append(QVariantList{column.childTable, QStringLiteral("TABLE")});
        }
    }
    return std::make_unique<JetListCursor>(QList<ColumnInfo>{textColumn("TABLE_NAME"), textColumn("TABLE_TYPE")},
                                           std::move(rows));
}

std::unique_ptr<RowCursor> JetCatalogueRowsets::indexes(JetDatabase &database)
{
    QList<QVariantList> rows;
    for (const JetCatalogueObject &object : database.catalogue())
        if (object.isUserTable())
            appendIndexRows(database, object, rows);
    // A complex column's content: its rows' own numbers are its key, and it
    // is found by the parent's key.
    for (const JetComplexColumn &column : database.complexColumns()) {
        if (!column.ownKeyColumn.isEmpty())
            rows.append(QVariantList{column.childTable, QStringLiteral("PrimaryKey"), true, true, column.ownKeyColumn});
        rows.append(QVariantList{column.childTable, QStringLiteral("ParentKey"), false, false, column.column});
    }
    return std::make_unique<JetListCursor>(
            QList<ColumnInfo>{textColumn("TABLE_NAME"), textColumn("INDEX_NAME"), booleanColumn("PRIMARY_KEY"),
                              booleanColumn("UNIQUE"), textColumn("COLUMN_NAME")},
            std::move(rows));
}
