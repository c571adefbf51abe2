// The PostgreSQL dialect as data. Every ADO type gets a type that holds each
// value of the source exactly: numeric for money and decimals, real and
// double precision for the floating kinds (the server reads their shortest
// text back to the same bits, and keeps NaN and the infinities), timestamp(3)
// for dates, bytea for binaries.
// Text literals are escape strings (E'...'), so that a line break or a
// backslash is written as an escape and every statement keeps its line in a
// script; binaries are hexadecimal bytea text inside such a string, which
// reads the same whatever standard_conforming_strings says.
#include "engine/dialect/SqlDialect.h"

#include "connectivity/access/AdoConstants.h"
#include "engine/dialect/DialectTables.h"

namespace {

// The key words PostgreSQL reserves, those it allows only as column names,
// and those it allows only as type or function names: none may stand
// unquoted everywhere a table or column name does.
const char *const postgreSqlReserved[] = {
    "ALL", "ANALYSE", "ANALYZE", "AND", "ANY", "ARRAY", "AS", "ASC", "ASYMMETRIC", "AUTHORIZATION",
    "BETWEEN", "BIGINT", "BINARY", "BIT", "BOOLEAN", "BOTH", "CASE", "CAST", "CHAR", "CHARACTER", "CHECK",
    "COALESCE", "COLLATE", "COLLATION", "COLUMN", "CONCURRENTLY", "CONSTRAINT", "CREATE", "CROSS",
    "CURRENT_CATALOG", "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_SCHEMA", "CURRENT_TIME", "CURRENT_TIMESTAMP",
    "CURRENT_USER", "DEC", "DECIMAL", "DEFAULT", "DEFERRABLE", "DESC", "DISTINCT", "DO", "ELSE", "END",
    "EXCEPT", "EXISTS", "EXTRACT", "FALSE", "FETCH", "FLOAT", "FOR", "FOREIGN", "FREEZE", "FROM", "FULL",
    "GRANT", "GREATEST", "GROUP", "GROUPING", "HAVING", "ILIKE", "IN", "INITIALLY", "INNER", "INOUT", "INT",
    "INTEGER", "INTERSECT", "INTERVAL", "INTO", "IS", "ISNULL", "JOIN", "JSON_ARRAY", "JSON_ARRAYAGG",
    "JSON_OBJECT", "JSON_OBJECTAGG", "LATERAL", "LEADING", "LEAST", "LEFT", "LIKE", "LIMIT", "LOCALTIME",
    "LOCALTIMESTAMP", "NATIONAL", "NATURAL", "NCHAR", "NONE", "NORMALIZE", "NOT", "NOTNULL", "NULL",
    "NULLIF", "NUMERIC", "OFFSET", "ON", "ONLY", "OR", "ORDER", "OUT", "OUTER", "OVERLAPS", "OVERLAY",
    "PLACING", "POSITION", "PRECISION", "PRIMARY", "REAL", "REFERENCES", "RETURNING", "RIGHT", "ROW",
    "SELECT", "SESSION_USER", "SETOF", "SIMILAR", "SMALLINT", "SOME", "SUBSTRING", "SYMMETRIC",
    "SYSTEM_USER", "TABLE", "TABLESAMPLE", "THEN", "TIME", "TIMESTAMP", "TO", "TRAILING", "TREAT", "TRIM",
    "TRUE", "UNION", "UNIQUE", "USER", "USING", "VALUES", "VARCHAR", "VARIADIC", "VERBOSE", "WHEN",
    "WHERE", "WINDOW", "WITH", "XMLATTRIBUTES", "XMLCONCAT", "XMLELEMENT", "XMLEXISTS", "XMLFOREST",
    "XMLNAMESPACES", "XMLPARSE", "XMLPI", "XMLROOT", "XMLSERIALIZE", "XMLTABLE", nullptr};

} // namespace

SqlDialect SqlDialect::postgreSql()
{
    using DialectTables::typeTable;
    SqlDialect d;
    d.m_expressionWords = ExpressionWords::postgreSql();
    d.m_types = typeTable({
            {{Ado::adSmallInt, Ado::adTinyInt, Ado::adUnsignedTinyInt}, {QStringLiteral("smallint")}},
            {{Ado::adInteger, Ado::adUnsignedSmallInt}, {QStringLiteral("integer")}},
            {{Ado::adSingle}, {QStringLiteral("real")}},
            {{Ado::adDouble}, {QStringLiteral("double precision")}},
            {{Ado::adCurrency}, {QStringLiteral("numeric(19,4)")}},
            {{Ado::adDate}, {QStringLiteral("timestamp(3)")}},
            {{Ado::adDBTimeStamp},
             DialectTables::fractionalSeconds(QStringLiteral("timestamp"), 6, QStringLiteral("timestamp(0)"))},
            {{Ado::adBoolean}, {QStringLiteral("boolean")}},
            {{Ado::adDecimal}, {QStringLiteral("numeric"), SizeRule::PrecisionScale, QStringLiteral("numeric")}},
            {{Ado::adNumeric}, {QStringLiteral("numeric"), SizeRule::PrecisionScale, QStringLiteral("numeric")}},
            {{Ado::adUnsignedInt, Ado::adBigInt}, {QStringLiteral("bigint")}},
            {{Ado::adUnsignedBigInt}, {QStringLiteral("numeric(20,0)")}},
            {{Ado::adGUID}, {QStringLiteral("uuid")}},
            {{Ado::adBinary, Ado::adVarBinary, Ado::adLongVarBinary}, {QStringLiteral("bytea")}},
            {{Ado::adChar, Ado::adWChar}, {QStringLiteral("char"), SizeRule::DefinedSize}},
            {{Ado::adDBDate}, {QStringLiteral("date")}},
            {{Ado::adDBTime}, {QStringLiteral("time(0)")}},
            {{Ado::adVarChar, Ado::adVarWChar}, {QStringLiteral("varchar"), SizeRule::DefinedSize}},
            {{Ado::adLongVarChar, Ado::adLongVarWChar}, {QStringLiteral("text")}},
    });
    d.m_otherType = {QStringLiteral("text")};
    d.m_serverName = QStringLiteral("PostgreSQL");
    // Its names hold 63 bytes; a longer one is cut with no more than a notice.
    d.m_nameLimit = 63;
    d.m_nameLimitInBytes = true;
    // A real read back widened, so that no text of it stands between.
    d.m_exactSingleTemplate = QStringLiteral("CAST(%1 AS double precision)");
    d.m_tableColumnsQuery = QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = "
                                           "current_schema() AND table_name = %1 ORDER BY ordinal_position");
    d.m_databaseLock = {QString(), QStringLiteral("SELECT CASE WHEN pg_try_advisory_lock(hashtext(%1)) THEN 1 ELSE 0 END")};
    // uuid writes itself in lower case without braces.
    d.m_exactGuidTemplate = QStringLiteral("'{' || upper(CAST(%1 AS text)) || '}'");
    d.m_reservedWords = DialectTables::wordSet(postgreSqlReserved);
    d.m_foldsUnquotedNames = true;
    d.m_quoteOpen = u'"';
    d.m_quoteClose = u'"';
    d.m_nationalPrefix = QStringLiteral("E");
    d.m_doublesBackslashes = true;
    d.m_escapeStringPrefix = QStringLiteral("E");
    d.m_textHoldsNul = false;
    d.m_binaryPrefix = QStringLiteral("E'\\\\x");
    // double precision and real hold NaN and both infinities.
    d.m_nonFinite = {QStringLiteral("'NaN'"), QStringLiteral("'Infinity'"), QStringLiteral("'-Infinity'")};
    d.m_binarySuffix = QStringLiteral("'");
    // CREATE DATABASE knows no IF NOT EXISTS and runs outside a transaction,
    // which is how the provider sends every statement. template0, so that
    // the database is UTF-8 whatever the server's template1 was made with.
    d.m_databaseExistsTemplate = QStringLiteral("SELECT 1 FROM pg_database WHERE datname = %1");
    d.m_createDatabaseTemplate = QStringLiteral("CREATE DATABASE %2 ENCODING 'UTF8' TEMPLATE template0");
    d.m_selectDatabaseTemplate.clear();   // a connection is to one database
    // Index names are the schema's, shared by all its tables.
    d.m_indexNamesPerTable = false;
    // Every table undoes a refused statement whole; the query only confirms
    // that the table is there.
    d.m_rowBatching = {1000, 1000000,
                       QStringLiteral("SELECT 'YES' FROM pg_tables WHERE schemaname = current_schema()"
                                      " AND tablename = %1"),
                       0, QString(), QString(), QString()};
    // COPY takes a row at a fraction of an insert's cost. Ten thousand rows
    // (at most four million characters) a chunk: few round trips, and a
    // refused chunk is found out in at most fourteen halvings.
    d.m_rowCopy = {QStringLiteral("COPY %1 FROM STDIN"), 10000, 4000000};
    // An identity column takes the rows' own keys; its counter is then
    // moved past the largest.
    d.m_designWords.identityClause = QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
    d.m_designWords.autoIncrementAfterKeys = QStringLiteral(
            "SELECT setval(pg_get_serial_sequence(%4, %5), COALESCE(MAX(%2), 0) + 1, false) FROM %1");
    d.m_designWords.now = QStringLiteral("CURRENT_TIMESTAMP");
    d.m_designWords.today = QStringLiteral("CURRENT_DATE");
    d.m_designWords.length = QStringLiteral("char_length");
    d.m_designWords.tableCommentStatement = QStringLiteral("COMMENT ON TABLE %1 IS %2");
    d.m_designWords.columnCommentStatement = QStringLiteral("COMMENT ON COLUMN %1.%4 IS %2");
    d.m_designWords.trueValue = QStringLiteral("TRUE");
    d.m_designWords.falseValue = QStringLiteral("FALSE");
    return d;
}
