/*
 * Answers a provider's calls from a published MemoryDatabase instead of a real file or server.
 * Opening looks the database up by name and keeps a share of it; statements, queries and catalogue
 * reads then go through one accessor that throws while nothing is open. Executed statements are
 * recorded in the shared object, where a test can read them afterwards. Queries and catalogues
 * turn its lists into a cursor that holds its own rows and hands them out one at a time. Failures,
 * whether set up by the test or caused by a wrong call, come out as DbError.
 */
#include "memory/MemoryProvider.h"

#include "connectivity/access/DbError.h"

#include <QHash>
#include "connectivity/access/SourceQuery.h"
#include "memory/MemoryDatabase.h"


namespace {

// Rows given as a list, or made by a generator.
class MemoryCursor : public RowCursor
{
public:
    MemoryCursor(QList<ColumnInfo> columns, QList<QVariantList> rows,
                 std::function<QVariantList(qint64)> generator = {}, qint64 generated = 0, qint64 promised = -1)
        : m_columns(std::move(columns)), m_rows(std::move(rows)),
          m_generator(std::move(generator)), m_generated(generated), m_promised(promised) {}

    const QList<ColumnInfo> &columns() const override { return m_columns; }
    // A promised count of 0 or more replaces the real one here but not in fetch: with 5 promised
    // and 3 rows held, the cursor reports 5 and ends after the third.
    qint32 recordCount() const override { return m_promised >= 0 ? qint32(m_promised) : rowCount(); }
    bool fetch(QVariantList &values) override
    {
        if (m_next >= rowCount())
            return false;
        // The generator is called at the moment a row is fetched, so no more than the current row
        // needs to exist.
        values = m_generator ? m_generator(m_next) : m_rows[m_next];
        ++m_next;
        return true;
    }

private:
    // With a generator set, the row list is ignored and the generated count decides where the
    // cursor ends. Either count has to fit a qint32.
    qint32 rowCount() const { return qint32(m_generator ? m_generated : m_rows.size()); }

    QList<ColumnInfo> m_columns;
    QList<QVariantList> m_rows;
    std::function<QVariantList(qint64)> m_generator;
    qint64 m_generated;
    qint64 m_promised;
    // Index of the next row to hand out; it moves forward only, so reading again takes a new
    // cursor.
    qint64 m_next = 0;
};

ColumnInfo textColumn(const QString &name)
{
    return ColumnInfo{name, Ado::adVarWChar, 255, 0, 0};
}

ColumnInfo booleanColumn(const QString &name)
{
    return ColumnInfo{name, Ado::adBoolean, 2, 0, 0};
}

ColumnInfo integerColumn(const QString &name)
{
    return ColumnInfo{name, Ado::adInteger, 4, 0, 0};
}

} // namespace

MemoryProvider::MemoryProvider() = default;
MemoryProvider::~MemoryProvider() = default;

// The name is matched exactly as published. Both checks come before the assignment, so an open
// that throws leaves the provider as it was, still on its former database if it had one.
void MemoryProvider::open(const ConnectionText &text)
{
    const QString name = text.value(QStringLiteral("Data Source"));
    std::shared_ptr<MemoryDatabase> database = MemoryDatabase::find(name);
    if (!database)
        throw DbError(QStringLiteral("Could not find the in-memory database '%1'.").arg(name));
    if (!database->openError.isEmpty())
        throw DbError(database->openError);
    m_database = std::move(database);
}

// Gives up this provider's share only; a database still published or held by a test keeps its data
// and its record of statements.
void MemoryProvider::close()
{
    m_database.reset();
}

bool MemoryProvider::isOpen() const
{
    return bool(m_database);
}

void MemoryProvider::execute(const QString &commandText)
{
    MemoryDatabase &db = database();
    // Recorded before the refusal rule is asked, so a refused statement is in the list too.
    db.executed.append(commandText);
    if (db.refusal) {
        // The presence of a value refuses, not its content: an empty string still throws.
        if (std::optional<QString> refused = db.refusal(commandText))
            throw DbError(*refused);
    }
}

// Understands two kinds of text: "show databases", whatever its case and surrounding blanks, and a
// query from which SourceQuery::tableOf can take a table name. Queries are not added to the
// executed list.
std::unique_ptr<RowCursor> MemoryProvider::query(const QString &commandText)
{
    MemoryDatabase &db = database();
    if (commandText.trimmed().compare(QStringLiteral("show databases"), Qt::CaseInsensitive) == 0) {
        QList<QVariantList> rows;
        for (const QString &name : db.databases)
            rows.append({name});
        return std::make_unique<MemoryCursor>(QList<ColumnInfo>{textColumn(QStringLiteral("Database"))}, rows);
    }
    const std::optional<QString> tableName = SourceQuery::tableOf(commandText);
    if (!tableName)
        throw DbError(QStringLiteral("Syntax error in FROM clause."));
    const QString &name = *tableName;
    const MemoryTable *table = db.table(name);
    if (!table)
        throw DbError(QStringLiteral("The Microsoft Jet database engine cannot find the input table or query '%1'.").arg(name));
    // Checked after the lookup and before a cursor exists, so this failure shows when the query is
    // made, not during fetching.
    if (!table->readError.isEmpty())
        throw DbError(table->readError);
    // The cursor gets copies of the lists and the generator, not the table pointer, so it stays
    // usable if the database is changed or closed while it is being read.
    return std::make_unique<MemoryCursor>(table->columns, table->rows, table->rowGenerator,
                                          table->generatedRowCount, table->promisedRows);
}

// Values carry no names, so in each case the order within a row must match the column list given
// to the cursor; a field added to one needs its place in the other.
std::unique_ptr<RowCursor> MemoryProvider::schema(Ado::Schema schema)
{
    MemoryDatabase &db = database();
    QList<QVariantList> rows;
    switch (schema) {
    case Ado::adSchemaTables:
        // An empty description is served as Null, not as an empty string.
        for (const MemoryTable &t : db.tables)
            rows.append({t.name, t.type, t.description.isEmpty() ? QVariant() : QVariant(t.description)});
        return std::make_unique<MemoryCursor>(
                QList<ColumnInfo>{textColumn(QStringLiteral("TABLE_NAME")), textColumn(QStringLiteral("TABLE_TYPE")),
                                  textColumn(QStringLiteral("DESCRIPTION"))},
                rows);
    case Ado::adSchemaIndexes:
        // Counted before the error check, so a read that fails counts as well.
        ++db.indexCatalogueReads;
        if (!db.indexCatalogueError.isEmpty())
            throw DbError(db.indexCatalogueError);
        // The last value is the COLLATION column: 2 for descending, 1 for ascending.
        for (const MemoryIndexRow &r : db.indexRows)
            rows.append({r.tableName, r.indexName, r.primaryKey, r.unique, r.columnName, r.descending ? 2 : 1});
        return std::make_unique<MemoryCursor>(
                QList<ColumnInfo>{textColumn(QStringLiteral("TABLE_NAME")), textColumn(QStringLiteral("INDEX_NAME")),
                                  booleanColumn(QStringLiteral("PRIMARY_KEY")), booleanColumn(QStringLiteral("UNIQUE")),
                                  textColumn(QStringLiteral("COLUMN_NAME")),
                                  ColumnInfo{QStringLiteral("COLLATION"), Ado::adInteger, 4, 0, 0, true}},
                rows);
    case Ado::adSchemaColumns: {
        // COLUMN_HASDEFAULT and COLUMN_DEFAULT both come from defaultValue, so they cannot
        // disagree. IS_NULLABLE is the reverse of required.
        for (const MemoryColumnDesign &c : db.columnDesign)
            rows.append({c.tableName, c.columnName, !c.defaultValue.isEmpty(),
                         c.defaultValue.isEmpty() ? QVariant() : QVariant(c.defaultValue), !c.required,
                         c.description.isEmpty() ? QVariant() : QVariant(c.description), c.autoIncrement,
                         c.autoGenerate, c.type == 0 ? QVariant() : QVariant(c.type)});
        return std::make_unique<MemoryCursor>(
                QList<ColumnInfo>{textColumn(QStringLiteral("TABLE_NAME")), textColumn(QStringLiteral("COLUMN_NAME")),
                                  booleanColumn(QStringLiteral("COLUMN_HASDEFAULT")),
                                  textColumn(QStringLiteral("COLUMN_DEFAULT")), booleanColumn(QStringLiteral("IS_NULLABLE")),
                                  textColumn(QStringLiteral("DESCRIPTION")), booleanColumn(QStringLiteral("AUTOINCREMENT")),
                                  booleanColumn(QStringLiteral("AUTOGENERATE")), integerColumn(QStringLiteral("DATA_TYPE"))},
                rows);
    }
    case Ado::adSchemaCheckConstraints:
        // A rule for the whole table has Null as its COLUMN_NAME.
        for (const MemoryCheckRow &c : db.checkRows)
            rows.append({c.tableName, c.columnName.isEmpty() ? QVariant() : QVariant(c.columnName), c.rule, c.text});
        return std::make_unique<MemoryCursor>(
                QList<ColumnInfo>{textColumn(QStringLiteral("TABLE_NAME")), textColumn(QStringLiteral("COLUMN_NAME")),
                                  textColumn(QStringLiteral("CHECK_CLAUSE")), textColumn(QStringLiteral("DESCRIPTION"))},
                rows);
    case Ado::adSchemaForeignKeys: {
        // Numbers the column pairs within each relationship, starting at 1 because a missing entry
        // begins at 0 and is raised before use. Rows named A, A, B, A get 1, 2, 1, 3, so the list
        // order of a relationship's pairs matters, but they need not stand together.
        QHash<QString, int> ordinals;
        for (const MemoryForeignKeyRow &r : db.foreignKeyRows)
            rows.append({r.name, r.referencedTable, r.referencedColumn, r.table, r.column, ++ordinals[r.name],
                         r.updateRule, r.deleteRule, r.enforced});
        return std::make_unique<MemoryCursor>(
                QList<ColumnInfo>{textColumn(QStringLiteral("FK_NAME")), textColumn(QStringLiteral("PK_TABLE_NAME")),
                                  textColumn(QStringLiteral("PK_COLUMN_NAME")), textColumn(QStringLiteral("FK_TABLE_NAME")),
                                  textColumn(QStringLiteral("FK_COLUMN_NAME")),
                                  ColumnInfo{QStringLiteral("ORDINAL"), Ado::adInteger, 4, 0, 0, true},
                                  textColumn(QStringLiteral("UPDATE_RULE")), textColumn(QStringLiteral("DELETE_RULE")),
                                  booleanColumn(QStringLiteral("IS_ENFORCED"))},
                rows);
    }
    case Ado::adSchemaProcedures:
        for (const MemoryQueryRow &q : db.queryRows)
            rows.append({q.name, q.kind, q.sql});
        return std::make_unique<MemoryCursor>(
                QList<ColumnInfo>{textColumn(QStringLiteral("PROCEDURE_NAME")), textColumn(QStringLiteral("QUERY_KIND")),
                                  textColumn(QStringLiteral("PROCEDURE_DEFINITION"))},
                rows);
    default:
        break;
    }
    // Reached for a schema without a case above, since those cases return or throw by themselves.
    throw DbError(QStringLiteral("Object or provider is not capable of performing requested operation."));
}

// The one way execute, query and schema reach the data, which makes them all fail alike on a
// closed provider. The reference is valid while the provider, or another holder, keeps its share.
MemoryDatabase &MemoryProvider::database()
{
    if (!m_database)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    return *m_database;
}
