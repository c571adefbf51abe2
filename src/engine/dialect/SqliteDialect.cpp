// The SQLite dialect as data. SQLite keeps a value in the storage class its
// column's declared type leads to (its affinity): integer names for the
// whole numbers, real and double for the floating ones, blob for binaries,
// text for everything that must keep its exact text. Money and decimals are
// text: numeric affinity would turn them into doubles and keep only 15
// digits. Dates are text too, 'YYYY-MM-DD HH:MM:SS' (and '.mmm' where they
// have milliseconds) as SQLite's own date functions read them, under the
// conventional type name datetime. Doubles
// that are not whole numbers are written as expressions of their exact bits,
// since SQLite reads some decimal texts to the neighbouring double.
//
// The primary key is part of the create statement (SQLite cannot add one
// later), index names are the database's, and all rows of a table go in one
// transaction: SQLite undoes a refused statement alone and keeps the others.
#include "engine/dialect/SqlDialect.h"

#include "connectivity/access/AdoConstants.h"
#include "engine/dialect/DialectTables.h"

namespace {

// SQLite's key words; quoting them all is never wrong.
const char *const sqliteKeywords[] = {
    "ABORT", "ACTION", "ADD", "AFTER", "ALL", "ALTER", "ALWAYS", "ANALYZE", "AND", "AS", "ASC", "ATTACH",
    "AUTOINCREMENT", "BEFORE", "BEGIN", "BETWEEN", "BY", "CASCADE", "CASE", "CAST", "CHECK", "COLLATE",
    "COLUMN", "COMMIT", "CONFLICT", "CONSTRAINT", "CREATE", "CROSS", "CURRENT", "CURRENT_DATE",
    "CURRENT_TIME", "CURRENT_TIMESTAMP", "DATABASE", "DEFAULT", "DEFERRABLE", "DEFERRED", "DELETE", "DESC",
    "DETACH", "DISTINCT", "DO", "DROP", "EACH", "ELSE", "END", "ESCAPE", "EXCEPT", "EXCLUDE", "EXCLUSIVE",
    "EXISTS", "EXPLAIN", "FAIL", "FILTER", "FIRST", "FOLLOWING", "FOR", "FOREIGN", "FROM", "FULL",
    "GENERATED", "GLOB", "GROUP", "GROUPS", "HAVING", "IF", "IGNORE", "IMMEDIATE", "IN", "INDEX", "INDEXED",
    "INITIALLY", "INNER", "INSERT", "INSTEAD", "INTERSECT", "INTO", "IS", "ISNULL", "JOIN", "KEY", "LAST",
    "LEFT", "LIKE", "LIMIT", "MATCH", "MATERIALIZED", "NATURAL", "NO", "NOT", "NOTHING", "NOTNULL", "NULL",
    "NULLS", "OF", "OFFSET", "ON", "OR", "ORDER", "OTHERS", "OUTER", "OVER", "PARTITION", "PLAN", "PRAGMA",
    "PRECEDING", "PRIMARY", "QUERY", "RAISE", "RANGE", "RECURSIVE", "REFERENCES", "REGEXP", "REINDEX",
    "RELEASE", "RENAME", "REPLACE", "RESTRICT", "RETURNING", "RIGHT", "ROLLBACK", "ROW", "ROWS",
    "SAVEPOINT", "SELECT", "SET", "TABLE", "TEMP", "TEMPORARY", "THEN", "TIES", "TO", "TRANSACTION",
    "TRIGGER", "UNBOUNDED", "UNION", "UNIQUE", "UPDATE", "USING", "VACUUM", "VALUES", "VIEW", "VIRTUAL",
    "WHEN", "WHERE", "WINDOW", "WITH", "WITHOUT", nullptr};

} // namespace

SqlDialect SqlDialect::sqlite()
{
    using DialectTables::typeTable;
    SqlDialect d;
    d.m_expressionWords = ExpressionWords::sqlite();
    d.m_types = typeTable({
            {{Ado::adSmallInt, Ado::adTinyInt, Ado::adUnsignedTinyInt}, {QStringLiteral("smallint")}},
            {{Ado::adInteger, Ado::adUnsignedSmallInt}, {QStringLiteral("integer")}},
            {{Ado::adUnsignedInt, Ado::adBigInt}, {QStringLiteral("bigint")}},
            {{Ado::adSingle}, {QStringLiteral("real")}},
            {{Ado::adDouble}, {QStringLiteral("double")}},
            {{Ado::adCurrency, Ado::adDecimal, Ado::adNumeric, Ado::adUnsignedBigInt}, {QStringLiteral("text")}},
            {{Ado::adDate}, {QStringLiteral("datetime")}},
            // Text keeps every fractional digit the source has.
            {{Ado::adDBTimeStamp},
             DialectTables::fractionalSeconds(QStringLiteral("datetime"), 7, QStringLiteral("datetime"))},
            {{Ado::adDBDate}, {QStringLiteral("date")}},
            {{Ado::adDBTime}, {QStringLiteral("time")}},
            {{Ado::adBoolean}, {QStringLiteral("boolean")}},
            {{Ado::adGUID}, {QStringLiteral("text")}},
            {{Ado::adBinary, Ado::adVarBinary, Ado::adLongVarBinary}, {QStringLiteral("blob")}},
            {{Ado::adChar, Ado::adWChar}, {QStringLiteral("char"), SizeRule::DefinedSize}},
            {{Ado::adVarChar, Ado::adVarWChar}, {QStringLiteral("varchar"), SizeRule::DefinedSize}},
            {{Ado::adLongVarChar, Ado::adLongVarWChar}, {QStringLiteral("text")}},
    });
    d.m_otherType = {QStringLiteral("text")};
    d.m_serverName = QStringLiteral("SQLite");
    d.m_tableColumnsQuery = QStringLiteral("SELECT name FROM pragma_table_info(%1) ORDER BY cid");
    d.m_reservedWords = DialectTables::wordSet(sqliteKeywords);
    d.m_quoteOpen = u'"';
    d.m_quoteClose = u'"';
    d.m_expressionQuote = u'`';
    // No escapes inside a literal: line breaks and NUL are joined in as
    // char() calls, so that each statement keeps its line in a script.
    d.m_characterFunction = QStringLiteral("char");
    d.m_longTextType = QStringLiteral("text");
    d.m_concatenation = QStringLiteral("||");
    // SQLite reads some decimal texts to the double next to the one meant.
    d.m_doublesAsExpressions = true;
    // A REAL without a fraction is stored as an integer: -0 comes back as 0.
    d.m_keepsNegativeZero = false;
    // A literal past the double's range reads as an infinity. SQLite has no
    // NaN: it keeps one as NULL, so a row holding one is refused instead.
    d.m_nonFinite = {QString(), QStringLiteral("9e999"), QStringLiteral("-9e999")};
    d.m_binaryPrefix = QStringLiteral("X'");
    // Text read as text passes through SQLite's UTF-16 conversion, which
    // reads U+FFFE and U+FFFF as U+FFFD: as a blob it is the UTF-8 stored.
    d.m_exactTextTemplate = QStringLiteral("CAST(%1 AS BLOB)");
    d.m_binarySuffix = QStringLiteral("'");
    d.m_selectDatabaseTemplate.clear();   // the file is the database
    d.m_indexNamesPerTable = false;
    d.m_primaryKeyInCreate = true;
    d.m_rowsTransaction = {QStringLiteral("BEGIN;"), QStringLiteral("COMMIT;"), QStringLiteral("ROLLBACK;")};
    d.m_rowBatching = {1000, 1000000,
                       QStringLiteral("SELECT 'YES' FROM sqlite_master WHERE type = 'table' AND name = %1"), 0,
                       QString(), QString(), QString()};
    // An integer primary key is SQLite's own counter. Constraints cannot be
    // added to a table that exists, so rules and relationships are named
    // as not carried over.
    d.m_designWords.now = QStringLiteral("CURRENT_TIMESTAMP");
    d.m_designWords.today = QStringLiteral("CURRENT_DATE");
    d.m_designWords.length = QStringLiteral("length");
    d.m_designWords.constraintsAfterCreate = false;
    // AUTOINCREMENT: the counter goes on after the largest key ever used,
    // and a deleted key is not given out again, as Access does.
    d.m_designWords.keyCounterClause = QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    d.m_designWords.keyCounterType = QStringLiteral("integer");
    return d;
}
