#include "connectivity/jet/JetProvider.h"

#include "connectivity/access/DbError.h"
#include "connectivity/jet/JetCatalogueRowsets.h"
#include "connectivity/jet/JetDatabase.h"
#include "connectivity/jet/JetTableCursor.h"

#include <QRegularExpression>

JetProvider::JetProvider() = default;
JetProvider::~JetProvider() = default;

void JetProvider::open(const ConnectionText &text)
{
    m_database.reset();
    m_database = JetDatabase::open(text.value(QStringLiteral("Data Source")),
                                   text.value(QStringLiteral("Jet OLEDB:Database Password")));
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

std::optional<QString> JetProvider::tableOfQuery(const QString &commandText)
{
    static const QRegularExpression head(QStringLiteral("^\\s*select\\s+\\*\\s+from\\s*\\["),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = head.match(commandText);
    if (!match.hasMatch())
        return std::nullopt;
    QString name;
    qsizetype i = match.capturedEnd();
    for (;; ++i) {
        if (i >= commandText.size())
            return std::nullopt;
        const QChar c = commandText[i];
        if (c != QLatin1Char(']')) {
            name.append(c);
        } else if (i + 1 < commandText.size() && commandText[i + 1] == QLatin1Char(']')) {
            name.append(c);
            ++i;
        } else {
            break;
        }
    }
    const QStringView rest = QStringView(commandText).mid(i + 1).trimmed();
    if (name.isEmpty() || !(rest.isEmpty() || rest == QLatin1String(";")))
        return std::nullopt;
    return name;
}

std::unique_ptr<RowCursor> JetProvider::query(const QString &commandText)
{
    JetDatabase &db = database();
    const std::optional<QString> name = tableOfQuery(commandText);
    if (!name)
        throw DbError(QStringLiteral("Syntax error in query: the Access source reads only "
                                     "\"select * from [table]\", not \"%1\".")
                              .arg(commandText));
    const JetCatalogueObject *object = db.find(*name);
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
    }
    throw DbError(QStringLiteral("Object or provider is not capable of performing requested operation."));
}
