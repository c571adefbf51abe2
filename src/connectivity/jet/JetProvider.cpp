#include "connectivity/jet/JetProvider.h"

#include "connectivity/access/ProviderRegistry.h"

#include "connectivity/access/DbError.h"
#include "connectivity/access/SourceQuery.h"
#include "connectivity/jet/JetCatalogueRowsets.h"
#include "connectivity/jet/JetDatabase.h"
#include "connectivity/jet/JetComplexChildCursor.h"
#include "connectivity/jet/JetTableCursor.h"

JetProvider::JetProvider() = default;
JetProvider::~JetProvider() = default;

void JetProvider::open(const ConnectionText &text)
{
    m_database.reset();
    m_database = JetDatabase::open(text.value(QStringLiteral("Data Source")),
                                   text.value(QStringLiteral("Jet OLEDB:Database Password")),
                                   quint16(text.value(ProviderRegistry::jetCodePageKey).toUInt()));
}

void JetProvider::close()
{
    m_database.reset();
}

bool JetProvider::isOpen() const
{
    return bool(m_database);
}

JetDatabase &JetProvider::database()
{
    if (!m_database)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    return *m_database;
}

void JetProvider::execute(const QString &)
{
    database();
    throw DbError(QStringLiteral("The Access source is opened read-only; it runs no statements."));
}

std::unique_ptr<RowCursor> JetProvider::query(const QString &commandText)
{
    JetDatabase &db = database();
    const std::optional<QString> name = SourceQuery::tableOf(commandText);
    if (!name)
        throw DbError(QStringLiteral("Syntax error in query: the Access source reads only "
                                     "\"select * from [table]\", not \"%1\".")
                              .arg(commandText));
    const JetCatalogueObject *object = db.find(*name);
    // Two objects of one name cannot be told apart: reading either would
    // read one of them twice and the other never.
    if (object && db.namesake(*object))
        throw DbError(QStringLiteral("The catalogue lists two tables or queries named '%1': which of them is meant "
                                     "cannot be told, so neither is read.")
                              .arg(object->name));
    if (!object) {
        if (const JetComplexColumn *child = db.complexChild(*name))
            return std::make_unique<JetComplexChildCursor>(m_database, *child);
    }
    if (!object)
        throw DbError(QStringLiteral("Cannot find the input table or query '%1'. Make sure it exists and that "
                                     "its name is spelled correctly.")
                              .arg(*name));
    if (!object->isTable())
        throw DbError(QStringLiteral("'%1' is a %2, not a table stored in this file; its rows cannot be read.")
                              .arg(object->name,
                                   object->kind == JetCatalogueObject::Query ? QStringLiteral("saved query")
                                                                             : QStringLiteral("linked table")));
    return std::make_unique<JetTableCursor>(m_database, *object);
}

std::unique_ptr<RowCursor> JetProvider::schema(Ado::Schema schema)
{
    JetDatabase &db = database();
    switch (schema) {
    case Ado::adSchemaTables: return JetCatalogueRowsets::tables(db);
    case Ado::adSchemaIndexes: return JetCatalogueRowsets::indexes(db);
    case Ado::adSchemaColumns: return JetCatalogueRowsets::columns(db);
    case Ado::adSchemaCheckConstraints: return JetCatalogueRowsets::checkConstraints(db);
    case Ado::adSchemaProcedures: return JetCatalogueRowsets::procedures(m_database);
    case Ado::adSchemaForeignKeys: return JetCatalogueRowsets::foreignKeys(m_database);
    }
    throw DbError(QStringLiteral("Object or provider is not capable of performing requested operation."));
}

QString JetProvider::damage() const
{
    return m_database ? m_database->damage() : QString();
}

QStringList JetProvider::contentTablesOf(const QString &table) const
{
    QStringList tables;
    if (m_database) {
        for (const JetComplexColumn &column : m_database->complexColumns())
            if (column.parentTable == table)
                tables.append(column.childTable);
    }
    return tables;
}
