#include "connectivity/jet/JetCatalogueRowsets.h"

#include "connectivity/access/DbError.h"
#include "connectivity/jet/JetDatabase.h"
#include "connectivity/jet/JetIndexDefinitions.h"
#include "connectivity/jet/JetColumnTypes.h"
#include "connectivity/jet/JetListCursor.h"
#include "connectivity/jet/JetQueryText.h"
#include "connectivity/jet/JetTableCursor.h"

#include <algorithm>
#include <map>
#include <optional>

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
// An index column's order as ADO's COLLATION gives it.
QVariant collation(bool descending)
{
    return descending ? 2 : 1;
}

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
        for (qsizetype k = 0; k < columns.size(); ++k)
            rows.append(QVariantList{tableName, indexName, primaryKey, primaryKey || definition.unique, columns[k],
                                     collation(definition.descending.value(k))});
        return;
    }
    rows.append(QVariantList{tableName, indexName, primaryKey, primaryKey, QVariant(), QVariant()});
}

ColumnInfo integerColumn(const char *name)
{
    return ColumnInfo{QString::fromLatin1(name), Ado::adInteger, 4, 0, 0, true};
}

ColumnInfo memoColumn(const char *name)
{
    return ColumnInfo{QString::fromLatin1(name), Ado::adLongVarWChar, 0, 0, 0, true};
}

// Flag bits of a relationship in MSysRelationships (grbit).
constexpr qint64 relationshipNotEnforced = 0x2;
constexpr qint64 relationshipCascadesUpdates = 0x100;
constexpr qint64 relationshipCascadesDeletes = 0x1000;
constexpr qint64 relationshipDeletesToNull = 0x2000;

// A property of a column or table as text; a null variant when it is not set.
QVariant property(const char *value)
{
    return value ? QVariant(QString::fromUtf8(value)) : QVariant();
}

bool isYes(const char *value)
{
    if (!value)
        return false;
    const QByteArray text = QByteArray(value).toLower();
    return text == "yes" || text == "true" || text == "1" || text == "-1";
}

// The object's own Description property, which the catalogue keeps with
// the properties of its columns: the set without a name (or with the
// object's own) is the object's.
QVariant tableDescription(const JetCatalogueObject &object)
{
    const auto *entry = static_cast<const MdbCatalogEntry *>(object.entry);
    if (!entry || !entry->props)
        return QVariant();
    for (guint i = 0; i < entry->props->len; ++i) {
        const auto *props = static_cast<const MdbProperties *>(g_ptr_array_index(entry->props, i));
        if (!props || !props->hash)
            continue;
        if (props->name && QString::fromUtf8(props->name).compare(object.libraryName, Qt::CaseInsensitive) != 0
            && QString::fromUtf8(props->name).compare(object.name, Qt::CaseInsensitive) != 0)
            continue;
        return property(static_cast<const char *>(g_hash_table_lookup(props->hash, "Description")));
    }
    return QVariant();
}

// Access ends some texts of MSysQueries with a NUL of its own.
QString withoutTerminator(QString text)
{
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

using TableOwner = std::unique_ptr<MdbTableDef, void (*)(MdbTableDef *)>;

// Whether the table's own definition cannot be read: the table then fails
// with that, under its own name, when its rows are read, and the rowsets
// that describe every table leave it out rather than fail the others.
bool definitionUnreadable(JetDatabase &database, const JetCatalogueObject &object)
{
    try {
        JetDatabase::freeTable(database.readTable(object, false));
        return false;
    } catch (const DbError &) {
        return true;
    }
}

// The table's definition, or nothing where it cannot be read.
std::optional<TableOwner> readableTable(JetDatabase &database, const JetCatalogueObject &object)
{
    try {
        return TableOwner(database.readTable(object, false), JetDatabase::freeTable);
    } catch (const DbError &) {
        return std::nullopt;
    }
}

const MdbColumn *columnAt(const MdbTableDef *table, guint i)
{
    return static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, i));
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
            rows.append(QVariantList{object.name, indexName, primaryKey, unique, QString::fromUtf8(column->name),
                                     collation(index->key_col_order[k] == MDB_DESC)});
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
            rows.append(QVariantList{object.name, type, tableDescription(object)});
        // A table's complex columns follow it, each as a table of its own.
        for (const JetComplexColumn &column : database.complexColumns()) {
            if (object.isUserTable() && column.parentTable == object.name)
                rows.append(QVariantList{column.childTable, QStringLiteral("TABLE")});
        }
    }
    return std::make_unique<JetListCursor>(QList<ColumnInfo>{textColumn("TABLE_NAME"), textColumn("TABLE_TYPE"),
                                                             memoColumn("DESCRIPTION")},
                                           std::move(rows));
}

std::unique_ptr<RowCursor> JetCatalogueRowsets::indexes(JetDatabase &database)
{
    QList<QVariantList> rows;
    // A table whose definition reads without its indexes but not with them
    // still fails the rowset: its indexes would be lost in silence.
    for (const JetCatalogueObject &object : database.catalogue()) {
        if (!object.isUserTable())
            continue;
        try {
            appendIndexRows(database, object, rows);
        } catch (const DbError &) {
            if (!definitionUnreadable(database, object))
                throw;
        }
    }
    // A complex column's content: its rows' own numbers are its key, and it
    // is found by the parent's key.
    for (const JetComplexColumn &column : database.complexColumns()) {
        if (!column.ownKeyColumn.isEmpty())
            rows.append(QVariantList{column.childTable, QStringLiteral("PrimaryKey"), true, true, column.ownKeyColumn,
                                     collation(false)});
        rows.append(QVariantList{column.childTable, QStringLiteral("ParentKey"), false, false, column.column,
                                 collation(false)});
    }
    return std::make_unique<JetListCursor>(
            QList<ColumnInfo>{textColumn("TABLE_NAME"), textColumn("INDEX_NAME"), booleanColumn("PRIMARY_KEY"),
                              booleanColumn("UNIQUE"), textColumn("COLUMN_NAME"), integerColumn("COLLATION")},
            std::move(rows));
}

std::unique_ptr<RowCursor> JetCatalogueRowsets::columns(JetDatabase &database)
{
    QList<QVariantList> rows;
    for (const JetCatalogueObject &object : database.catalogue()) {
        if (!object.isUserTable())
            continue;
        const std::optional<TableOwner> readable = readableTable(database, object);
        if (!readable)
            continue;
        const TableOwner &table = *readable;
        for (guint i = 0; i < table->columns->len; ++i) {
            const MdbColumn *column = columnAt(table.get(), i);
            const QVariant defaultValue = property(mdb_col_get_prop(column, "DefaultValue"));
            // libmdb reads both AutoNumber flags from the column's flag
            // byte, whose bits mean other things for other types.
            const bool autoIncrement = column->is_long_auto && column->col_type == MDB_LONGINT;
            const bool autoGenerate = column->is_uuid_auto && column->col_type == MDB_REPID;
            // A Yes/No field keeps its value in the row's null mask, so it
            // is never Null.
            const bool nullable = !isYes(mdb_col_get_prop(column, "Required")) && column->col_type != MDB_BOOL;
            rows.append(QVariantList{object.name, QString::fromUtf8(column->name), int(i + 1),
                                     !defaultValue.isNull(), defaultValue, nullable,
                                     property(mdb_col_get_prop(column, "Description")), autoIncrement,
                                     autoGenerate, JetColumnTypes::adoType(column->col_type)});
        }
    }
    return std::make_unique<JetListCursor>(
            QList<ColumnInfo>{textColumn("TABLE_NAME"), textColumn("COLUMN_NAME"), integerColumn("ORDINAL_POSITION"),
                              booleanColumn("COLUMN_HASDEFAULT"), memoColumn("COLUMN_DEFAULT"),
                              booleanColumn("IS_NULLABLE"), memoColumn("DESCRIPTION"), booleanColumn("AUTOINCREMENT"),
                              booleanColumn("AUTOGENERATE"), integerColumn("DATA_TYPE")},
            std::move(rows));
}

std::unique_ptr<RowCursor> JetCatalogueRowsets::checkConstraints(JetDatabase &database)
{
    QList<QVariantList> rows;
    for (const JetCatalogueObject &object : database.catalogue()) {
        if (!object.isUserTable())
            continue;
        const std::optional<TableOwner> readable = readableTable(database, object);
        if (!readable)
            continue;
        const TableOwner &table = *readable;
        if (const char *rule = mdb_table_get_prop(table.get(), "ValidationRule"); rule && *rule)
            rows.append(QVariantList{object.name, QVariant(), QString::fromUtf8(rule),
                                     property(mdb_table_get_prop(table.get(), "ValidationText"))});
        for (guint i = 0; i < table->columns->len; ++i) {
            const MdbColumn *column = columnAt(table.get(), i);
            if (const char *rule = mdb_col_get_prop(column, "ValidationRule"); rule && *rule)
                rows.append(QVariantList{object.name, QString::fromUtf8(column->name), QString::fromUtf8(rule),
                                         property(mdb_col_get_prop(column, "ValidationText"))});
        }
    }
    return std::make_unique<JetListCursor>(QList<ColumnInfo>{textColumn("TABLE_NAME"), textColumn("COLUMN_NAME"),
                                                             memoColumn("CHECK_CLAUSE"), memoColumn("DESCRIPTION")},
                                           std::move(rows));
}

std::unique_ptr<RowCursor> JetCatalogueRowsets::foreignKeys(const std::shared_ptr<JetDatabase> &database)
{
    struct Pair
    {
        int ordinal;
        QString column;
        QString referencedColumn;
    };
    struct Relationship
    {
        QString table;
        QString referencedTable;
        qint64 flags = 0;
        QList<Pair> pairs;
    };
    // By name, in the order of the names' first rows.
    QStringList order;
    std::map<QString, Relationship> relationships;

    const JetCatalogueObject *system = database->find(QStringLiteral("MSysRelationships"));
    if (system && system->isTable()) {
        JetTableCursor cursor(database, *system);
        const auto at = [&](const char *name) {
            const QList<ColumnInfo> &columns = cursor.columns();
            for (qsizetype i = 0; i < columns.size(); ++i)
                if (columns[i].name == QLatin1String(name))
                    return int(i);
            throw DbError(database->damaged(
                    QStringLiteral("its relationships table has no column '%1'").arg(QLatin1String(name))));
        };
        const int name = at("szRelationship"), flags = at("grbit"), ordinal = at("icolumn"), table = at("szObject"),
                  column = at("szColumn"), referencedTable = at("szReferencedObject"),
                  referencedColumn = at("szReferencedColumn");
        QVariantList row;
        while (cursor.fetch(row)) {
            const QString key = row.value(name).toString();
            auto [found, isNew] = relationships.try_emplace(key);
            if (isNew) {
                order.append(key);
                found->second.table = row.value(table).toString();
                found->second.referencedTable = row.value(referencedTable).toString();
                found->second.flags = row.value(flags).toLongLong();
            }
            found->second.pairs.append(
                    {row.value(ordinal).toInt(), row.value(column).toString(), row.value(referencedColumn).toString()});
        }
    }

    QList<QVariantList> rows;
    for (const QString &key : std::as_const(order)) {
        Relationship &relationship = relationships.at(key);
        std::stable_sort(relationship.pairs.begin(), relationship.pairs.end(),
                         [](const Pair &a, const Pair &b) { return a.ordinal < b.ordinal; });
        const qint64 flags = relationship.flags;
        const QString updateRule = flags & relationshipCascadesUpdates ? QStringLiteral("CASCADE")
                                                                       : QStringLiteral("NO ACTION");
        const QString deleteRule = flags & relationshipCascadesDeletes ? QStringLiteral("CASCADE")
                : flags & relationshipDeletesToNull                    ? QStringLiteral("SET NULL")
                                                                       : QStringLiteral("NO ACTION");
        for (qsizetype i = 0; i < relationship.pairs.size(); ++i) {
            const Pair &pair = relationship.pairs[i];
            rows.append(QVariantList{key, relationship.referencedTable, pair.referencedColumn, relationship.table,
                                     pair.column, int(i + 1), updateRule, deleteRule,
                                     (flags & relationshipNotEnforced) == 0});
        }
    }
    // A complex column's content table refers to its parent by the key the
    // parent's column holds, which Access keeps unique: a relationship Access
    // enforces itself, so the destination gets it as a foreign key too. It
    // refers to that column, not to the parent's primary key, since the
    // content rows hold the column's key and not the parent row's.
    for (const JetComplexColumn &column : database->complexColumns())
        rows.append(QVariantList{column.childTable, column.parentTable, column.column, column.childTable,
                                 column.column, 1, QStringLiteral("NO ACTION"), QStringLiteral("NO ACTION"), true});
    return std::make_unique<JetListCursor>(
            QList<ColumnInfo>{textColumn("FK_NAME"), textColumn("PK_TABLE_NAME"), textColumn("PK_COLUMN_NAME"),
                              textColumn("FK_TABLE_NAME"), textColumn("FK_COLUMN_NAME"), integerColumn("ORDINAL"),
                              textColumn("UPDATE_RULE"), textColumn("DELETE_RULE"), booleanColumn("IS_ENFORCED")},
            std::move(rows));
}

std::unique_ptr<RowCursor> JetCatalogueRowsets::procedures(const std::shared_ptr<JetDatabase> &database)
{
    // Bits 4-7 of a query's flags are its kind.
    static const char *const kinds[] = {"select", "crosstab", "delete", "update", "append",
                                        "make-table", "data definition", "pass-through", "union"};
    // The definitions by object: MSysQueries names a query by the low 24
    // bits of its catalogue id, which libmdb keeps as the entry's page.
    std::map<qint64, QList<JetQueryRow>> definitions;
    const JetCatalogueObject *system = database->find(QStringLiteral("MSysQueries"));
    // A queries table that cannot be read costs the texts, never the names:
    // the list of queries comes from the catalogue.
    if (system && system->isTable()) try {
        JetTableCursor cursor(database, *system);
        const auto at = [&](const char *name) {
            const QList<ColumnInfo> &columns = cursor.columns();
            for (qsizetype i = 0; i < columns.size(); ++i)
                if (columns[i].name == QLatin1String(name))
                    return int(i);
            throw DbError(database->damaged(
                    QStringLiteral("its queries table has no column '%1'").arg(QLatin1String(name))));
        };
        const int object = at("ObjectId"), attribute = at("Attribute"), name1 = at("Name1"), name2 = at("Name2"),
                  expression = at("Expression"), flag = at("Flag");
        QVariantList row;
        while (cursor.fetch(row))
            definitions[row.value(object).toLongLong() & 0xFFFFFF].append(
                    {row.value(attribute).toInt(), row.value(name1).toString(), row.value(name2).toString(),
                     withoutTerminator(row.value(expression).toString()), row.value(flag).toInt()});
    } catch (const DbError &) {
        definitions.clear();
    }
    QList<QVariantList> rows;
    for (const JetCatalogueObject &object : database->catalogue()) {
        if (object.kind != JetCatalogueObject::Query)
            continue;
        const quint32 kind = (object.flags & 0xF0) >> 4;
        QVariant definition;
        if (const auto *entry = static_cast<const MdbCatalogEntry *>(object.entry)) {
            const auto found = definitions.find(qint64(entry->table_pg & 0xFFFFFF));
            if (found != definitions.end()) {
                const QString text = JetQueryText::build(found->second);
                if (!text.isEmpty())
                    definition = text;
            }
        }
        rows.append(QVariantList{object.name,
                                 kind < std::size(kinds) ? QString::fromLatin1(kinds[kind])
                                                         : QStringLiteral("kind %1").arg(kind),
                                 definition});
    }
    return std::make_unique<JetListCursor>(QList<ColumnInfo>{textColumn("PROCEDURE_NAME"), textColumn("QUERY_KIND"),
                                                             memoColumn("PROCEDURE_DEFINITION")},
                                           std::move(rows));
}
