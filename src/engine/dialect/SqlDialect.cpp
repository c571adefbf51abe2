// SQL Server's and MySQL/MariaDB's dialects as data (PostgreSQL's and SQLite's
// are in files of their own, over the same plain data). The type tables map
// every ADO data type to a type that exists on the server and holds every
// value of the source column; the reserved words are the servers' own lists,
// so a source column such as "Order" is quoted where the server needs it.
#include "engine/dialect/SqlDialect.h"

#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Fields.h"
#include "engine/dialect/DialectTables.h"
#include "engine/dialect/ExactDoubleText.h"
#include "engine/dialect/LiteralOutput.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using SizeRule = SqlDialect::SizeRule;
using DialectTables::fractionalSeconds;
using DialectTables::typeTable;
using DialectTables::wordSet;

bool isPlainIdentifier(const QString &name)
{
    if (name.isEmpty() || name.front().isDigit())
        return false;
    for (QChar c : name) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                || c == u'_';
        if (!plain)
            return false;
    }
    return true;
}

bool isAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7f)
            return false;
    }
    return true;
}

// Transact-SQL's reserved keywords.
const char *const sqlServerReserved[] = {
    "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUTHORIZATION", "BACKUP", "BEGIN", "BETWEEN",
    "BREAK", "BROWSE", "BULK", "BY", "CASCADE", "CASE", "CHECK", "CHECKPOINT", "CLOSE", "CLUSTERED",
    "COALESCE", "COLLATE", "COLUMN", "COMMIT", "COMPUTE", "CONSTRAINT", "CONTAINS", "CONTAINSTABLE",
    "CONTINUE", "CONVERT", "CREATE", "CROSS", "CURRENT", "CURRENT_DATE", "CURRENT_TIME",
    "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR", "DATABASE", "DBCC", "DEALLOCATE", "DECLARE",
    "DEFAULT", "DELETE", "DENY", "DESC", "DISK", "DISTINCT", "DISTRIBUTED", "DOUBLE", "DROP", "DUMP",
    "ELSE", "END", "ERRLVL", "ESCAPE", "EXCEPT", "EXEC", "EXECUTE", "EXISTS", "EXIT", "EXTERNAL",
    "FETCH", "FILE", "FILLFACTOR", "FOR", "FOREIGN", "FREETEXT", "FREETEXTTABLE", "FROM", "FULL",
    "FUNCTION", "GOTO", "GRANT", "GROUP", "HAVING", "HOLDLOCK", "IDENTITY", "IDENTITY_INSERT",
    "IDENTITYCOL", "IF", "IN", "INDEX", "INNER", "INSERT", "INTERSECT", "INTO", "IS", "JOIN", "KEY",
    "KILL", "LEFT", "LIKE", "LINENO", "LOAD", "MERGE", "NATIONAL", "NOCHECK", "NONCLUSTERED", "NOT",
    "NULL", "NULLIF", "OF", "OFF", "OFFSETS", "ON", "OPEN", "OPENDATASOURCE", "OPENQUERY",
    "OPENROWSET", "OPENXML", "OPTION", "OR", "ORDER", "OUTER", "OVER", "PERCENT", "PIVOT", "PLAN",
    "PRECISION", "PRIMARY", "PRINT", "PROC", "PROCEDURE", "PUBLIC", "RAISERROR", "READ", "READTEXT",
    "RECONFIGURE", "REFERENCES", "REPLICATION", "RESTORE", "RESTRICT", "RETURN", "REVERT", "REVOKE",
    "RIGHT", "ROLLBACK", "ROWCOUNT", "ROWGUIDCOL", "RULE", "SAVE", "SCHEMA", "SECURITYAUDIT", "SELECT",
    "SEMANTICKEYPHRASETABLE", "SEMANTICSIMILARITYDETAILSTABLE", "SEMANTICSIMILARITYTABLE",
    "SESSION_USER", "SET", "SETUSER", "SHUTDOWN", "SOME", "STATISTICS", "SYSTEM_USER", "TABLE",
    "TABLESAMPLE", "TEXTSIZE", "THEN", "TO", "TOP", "TRAN", "TRANSACTION", "TRIGGER", "TRUNCATE",
    "TRY_CONVERT", "TSEQUAL", "UNION", "UNIQUE", "UNPIVOT", "UPDATE", "UPDATETEXT", "USE", "USER",
    "VALUES", "VARYING", "VIEW", "WAITFOR", "WHEN", "WHERE", "WHILE", "WITH", "WITHIN", "WRITETEXT",
    nullptr};

// The reserved words of MySQL and of MariaDB together: a name reserved by
// either cannot stand unquoted in a script meant for both.
const char *const mySqlReserved[] = {
    "ACCESSIBLE", "ADD", "ALL", "ALTER", "ANALYZE", "AND", "AS", "ASC", "ASENSITIVE", "BEFORE",
    "BETWEEN", "BIGINT", "BINARY", "BLOB", "BOTH", "BY", "CALL", "CASCADE", "CASE", "CHANGE", "CHAR",
    "CHARACTER", "CHECK", "COLLATE", "COLUMN", "CONDITION", "CONSTRAINT", "CONTINUE", "CONVERT",
    "CREATE", "CROSS", "CUBE", "CUME_DIST", "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_TIME",
    "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR", "DATABASE", "DATABASES", "DAY_HOUR",
    "DAY_MICROSECOND", "DAY_MINUTE", "DAY_SECOND", "DEC", "DECIMAL", "DECLARE", "DEFAULT", "DELAYED",
    "DELETE", "DELETE_DOMAIN_ID", "DENSE_RANK", "DESC", "DESCRIBE", "DETERMINISTIC", "DISTINCT",
    "DISTINCTROW", "DIV", "DO_DOMAIN_IDS", "DOUBLE", "DROP", "DUAL", "EACH", "ELSE", "ELSEIF", "EMPTY",
    "ENCLOSED", "ESCAPED", "EXCEPT", "EXISTS", "EXIT", "EXPLAIN", "FALSE", "FETCH", "FIRST_VALUE",
    "FLOAT", "FLOAT4", "FLOAT8", "FOR", "FORCE", "FOREIGN", "FROM", "FULLTEXT", "FUNCTION", "GENERAL",
    "GENERATED", "GET", "GRANT", "GROUP", "GROUPING", "GROUPS", "HAVING", "HIGH_PRIORITY",
    "HOUR_MICROSECOND", "HOUR_MINUTE", "HOUR_SECOND", "IF", "IGNORE", "IGNORE_DOMAIN_IDS",
    "IGNORE_SERVER_IDS", "IN", "INDEX", "INFILE", "INNER", "INOUT", "INSENSITIVE", "INSERT", "INT",
    "INT1", "INT2", "INT3", "INT4", "INT8", "INTEGER", "INTERSECT", "INTERVAL", "INTO",
    "IO_AFTER_GTIDS", "IO_BEFORE_GTIDS", "IS", "ITERATE", "JOIN", "JSON_TABLE", "KEY", "KEYS", "KILL",
    "LAG", "LAST_VALUE", "LATERAL", "LEAD", "LEADING", "LEAVE", "LEFT", "LIKE", "LIMIT", "LINEAR",
    "LINES", "LOAD", "LOCALTIME", "LOCALTIMESTAMP", "LOCK", "LONG", "LONGBLOB", "LONGTEXT", "LOOP",
    "LOW_PRIORITY", "MASTER_BIND", "MASTER_HEARTBEAT_PERIOD", "MASTER_SSL_VERIFY_SERVER_CERT",
    "MATCH", "MAXVALUE", "MEDIUMBLOB", "MEDIUMINT", "MEDIUMTEXT", "MIDDLEINT", "MINUTE_MICROSECOND",
    "MINUTE_SECOND", "MOD", "MODIFIES", "NATURAL", "NOT", "NO_WRITE_TO_BINLOG", "NTH_VALUE", "NTILE",
    "NULL", "NUMERIC", "OF", "OFFSET", "ON", "OPTIMIZE", "OPTIMIZER_COSTS", "OPTION", "OPTIONALLY",
    "OR", "ORDER", "OUT", "OUTER", "OUTFILE", "OVER", "PAGE_CHECKSUM", "PARSE_VCOL_EXPR",
    "PARTITION", "PERCENT_RANK", "POSITION", "PRECISION", "PRIMARY", "PROCEDURE", "PURGE", "RANGE",
    "RANK", "READ", "READS", "READ_WRITE", "REAL", "RECURSIVE", "REFERENCES", "REF_SYSTEM_ID",
    "REGEXP", "RELEASE", "RENAME", "REPEAT", "REPLACE", "REQUIRE", "RESIGNAL", "RESTRICT", "RETURN",
    "RETURNING", "REVOKE", "RIGHT", "RLIKE", "ROW", "ROWS", "ROW_NUMBER", "SCHEMA", "SCHEMAS",
    "SECOND_MICROSECOND", "SELECT", "SENSITIVE", "SEPARATOR", "SET", "SHOW", "SIGNAL", "SLOW",
    "SMALLINT", "SPATIAL", "SPECIFIC", "SQL", "SQLEXCEPTION", "SQLSTATE", "SQLWARNING",
    "SQL_BIG_RESULT", "SQL_CALC_FOUND_ROWS", "SQL_SMALL_RESULT", "SSL", "STARTING",
    "STATS_AUTO_RECALC", "STATS_PERSISTENT", "STATS_SAMPLE_PAGES", "STORED", "STRAIGHT_JOIN",
    "SYSTEM", "TABLE", "TERMINATED", "THEN", "TINYBLOB", "TINYINT", "TINYTEXT", "TO", "TRAILING",
    "TRIGGER", "TRUE", "UNDO", "UNION", "UNIQUE", "UNLOCK", "UNSIGNED", "UPDATE", "USAGE", "USE",
    "USING", "UTC_DATE", "UTC_TIME", "UTC_TIMESTAMP", "VALUES", "VARBINARY", "VARCHAR",
    "VARCHARACTER", "VARYING", "VIRTUAL", "WHEN", "WHERE", "WHILE", "WINDOW", "WITH", "WRITE", "XOR",
    "YEAR_MONTH", "ZEROFILL", nullptr};

} // namespace

SqlDialect SqlDialect::sqlServer()
{
    SqlDialect d;
    d.m_expressionWords = ExpressionWords::sqlServer();
    d.m_types = typeTable({
            {{Ado::adSmallInt}, {QStringLiteral("smallint")}},
            {{Ado::adInteger}, {QStringLiteral("int")}},
            {{Ado::adSingle, Ado::adDouble}, {QStringLiteral("float")}},
            {{Ado::adCurrency}, {QStringLiteral("decimal(19,4)")}},
            {{Ado::adDate}, {QStringLiteral("datetime2(3)")}},
            {{Ado::adDBTimeStamp}, fractionalSeconds(QStringLiteral("datetime2"), 7, QStringLiteral("datetime2(0)"))},
            {{Ado::adBoolean}, {QStringLiteral("bit")}},
            {{Ado::adDecimal}, {QStringLiteral("decimal"), SizeRule::PrecisionScale, QStringLiteral("decimal(16,3)")}},
            {{Ado::adNumeric}, {QStringLiteral("decimal"), SizeRule::PrecisionScale, QStringLiteral("decimal")}},
            {{Ado::adTinyInt}, {QStringLiteral("smallint")}},
            {{Ado::adUnsignedTinyInt}, {QStringLiteral("tinyint")}},
            {{Ado::adUnsignedSmallInt}, {QStringLiteral("int")}},
            {{Ado::adUnsignedInt, Ado::adBigInt}, {QStringLiteral("bigint")}},
            {{Ado::adUnsignedBigInt}, {QStringLiteral("decimal(20,0)")}},
            // Binary columns keep their size, so that they can be indexed.
            {{Ado::adBinary, Ado::adVarBinary},
             SqlDialect::ColumnType::sizedUpTo(QStringLiteral("varbinary"), 8000, QStringLiteral("varbinary(max)"), 1)},
            {{Ado::adLongVarBinary}, {QStringLiteral("varbinary(max)")}},
            {{Ado::adChar, Ado::adWChar}, {QStringLiteral("nchar"), SizeRule::DefinedSize}},
            {{Ado::adDBDate}, {QStringLiteral("date")}},
            {{Ado::adDBTime}, {QStringLiteral("time")}},
            {{Ado::adVarChar, Ado::adVarWChar}, {QStringLiteral("nvarchar"), SizeRule::DefinedSize}},
            {{Ado::adLongVarChar, Ado::adLongVarWChar}, {QStringLiteral("nvarchar(max)")}},
    });
    d.m_otherType = {QStringLiteral("nvarchar(255)")};
    d.m_reservedWords = wordSet(sqlServerReserved);
    d.m_quoteOpen = u'[';
    d.m_quoteClose = u']';
    d.m_nationalPrefix = QStringLiteral("N");
    d.m_characterFunction = QStringLiteral("NCHAR");
    d.m_longTextType = QStringLiteral("nvarchar(max)");
    d.m_binaryPrefix = QStringLiteral("0x");
    d.m_createDatabaseTemplate = QStringLiteral("if not exists(select * from sys.databases where name = %1)  create database %2");
    d.m_uniqueIndexesNeedNullFilter = true;
    // SQL Server creates a filtered index, and later inserts into its table,
    // only with QUOTED_IDENTIFIER on, which a script client does not set.
    d.m_filteredIndexSetting = QStringLiteral("SET QUOTED_IDENTIFIER ON;");
    // Filtered indexes need both, and sqlcmd starts with QUOTED_IDENTIFIER off.
    d.m_sessionStatements = {QStringLiteral("SET QUOTED_IDENTIFIER ON;"), QStringLiteral("SET ANSI_NULLS ON;")};
    d.m_tableColumnsQuery = QStringLiteral("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = "
                                           "SCHEMA_NAME() AND TABLE_NAME = %1 ORDER BY ORDINAL_POSITION");
    // An application lock owned by the session; with no wait it either is
    // granted or is not, and APPLOCK_MODE tells which.
    d.m_databaseLock = {QStringLiteral("EXEC sp_getapplock @Resource = %1, @LockMode = 'Exclusive', "
                                       "@LockOwner = 'Session', @LockTimeout = 0;"),
                        QStringLiteral("SELECT CASE WHEN APPLOCK_MODE('public', %1, 'Session') = 'Exclusive' "
                                       "THEN 1 ELSE 0 END;")};
    d.m_serverName = QStringLiteral("SQL Server");
    // sysname: 128 UTF-16 units.
    d.m_nameLimit = 128;
    d.m_namesLoseTrailingBlanks = true;
    // SQL Server creates a clustered key declared wider than 900 bytes with
    // a warning, and refuses each row whose key is longer.
    d.m_maxKeyBytes = 900;
    d.m_typeBytes = {{QStringLiteral("bit"), 1},        {QStringLiteral("tinyint"), 1},
                     {QStringLiteral("smallint"), 2},   {QStringLiteral("int"), 4},
                     {QStringLiteral("bigint"), 8},     {QStringLiteral("float"), 8},
                     {QStringLiteral("date"), 3},       {QStringLiteral("time"), 5},
                     {QStringLiteral("datetime2"), 8},  {QStringLiteral("decimal"), 17},
                     {QStringLiteral("nvarchar"), 2},   {QStringLiteral("nchar"), 2},
                     {QStringLiteral("varbinary"), 1},  {QStringLiteral("uniqueidentifier"), 16}};
    d.m_unindexableTypes = {QStringLiteral("nvarchar(max)"), QStringLiteral("varchar(max)"),
                            QStringLiteral("varbinary(max)"), QStringLiteral("ntext"), QStringLiteral("text"),
                            QStringLiteral("image")};
    // A thousand rows is the most one INSERT … VALUES may carry; a million
    // characters (2 MB of UTF-16) stay far within a batch's 256 MB. A
    // multi-row statement is undone whole when refused, in every table. A
    // transaction of five batches spares the log flush of each statement
    // while it keeps what a refusal sends again small.
    d.m_rowBatching = {1000, 1000000, QString(), 5000, QStringLiteral("BEGIN TRANSACTION;"),
                       QStringLiteral("COMMIT TRANSACTION;"), QStringLiteral("ROLLBACK TRANSACTION;")};
    // An explicit value past the counter's moves the counter on, so the next
    // row without a key gets the number after the largest key.
    d.m_designWords.identityClause = QStringLiteral(" IDENTITY(1,1)");
    d.m_designWords.identityInsertOn = QStringLiteral("SET IDENTITY_INSERT %1 ON");
    d.m_designWords.identityInsertOff = QStringLiteral("SET IDENTITY_INSERT %1 OFF");
    d.m_designWords.now = QStringLiteral("GETDATE()");
    d.m_designWords.today = QStringLiteral("CAST(GETDATE() AS date)");
    d.m_designWords.newGuid = QStringLiteral("NEWID()");
    d.m_designWords.length = QStringLiteral("LEN");
    d.m_designWords.clockInConditions = true;
    d.m_designWords.topClause = QStringLiteral("TOP %1 ");
    d.m_designWords.limitClause.clear();
    d.m_designWords.batchSeparator = QStringLiteral("GO");
    // The strict reading of a SQL Server script takes no DROP VIEW, in any
    // form; a view there does not stop its tables from being dropped, and
    // one that is there already is kept.
    d.m_designWords.dropView.clear();
    const QString description = QStringLiteral("EXEC sp_addextendedproperty @name = N'MS_Description', @value = %2, "
                                               "@level0type = N'SCHEMA', @level0name = N'dbo', "
                                               "@level1type = N'TABLE', @level1name = %3");
    d.m_designWords.tableCommentStatement = description;
    d.m_designWords.columnCommentStatement = description + QStringLiteral(", @level2type = N'COLUMN', @level2name = %5");
    // @value is a sql_variant of at most 7,500 bytes.
    d.m_designWords.commentLimit = 3750;
    d.m_designWords.commentsOnOneLine = true;
    return d;
}

SqlDialect SqlDialect::mySql()
{
    SqlDialect d;
    d.m_expressionWords = ExpressionWords::mySql();
    d.m_types = typeTable({
            {{Ado::adSmallInt}, {QStringLiteral("smallint")}},
            {{Ado::adInteger}, {QStringLiteral("int")}},
            {{Ado::adSingle}, {QStringLiteral("float")}},
            {{Ado::adDouble}, {QStringLiteral("double")}},
            {{Ado::adCurrency}, {QStringLiteral("decimal(19,4)")}},
            // MySQL refuses timestamp(14), and a timestamp could not hold
            // the source's years before 1970 anyway.
            {{Ado::adDate}, {QStringLiteral("datetime(3)")}},
            {{Ado::adDBTimeStamp}, fractionalSeconds(QStringLiteral("datetime"), 6, QStringLiteral("datetime"))},
            {{Ado::adBoolean}, {QStringLiteral("tinyint(1)")}},
            {{Ado::adDecimal}, {QStringLiteral("decimal"), SizeRule::PrecisionScale, QStringLiteral("decimal(16,3)")}},
            {{Ado::adNumeric}, {QStringLiteral("decimal"), SizeRule::PrecisionScale, QStringLiteral("decimal")}},
            {{Ado::adTinyInt}, {QStringLiteral("tinyint")}},
            {{Ado::adUnsignedTinyInt}, {QStringLiteral("tinyint unsigned")}},
            {{Ado::adUnsignedSmallInt}, {QStringLiteral("smallint unsigned")}},
            {{Ado::adUnsignedInt}, {QStringLiteral("int unsigned")}},
            {{Ado::adBigInt}, {QStringLiteral("bigint")}},
            {{Ado::adUnsignedBigInt}, {QStringLiteral("bigint unsigned")}},
            // Up to 255 bytes, which InnoDB keeps in the row and indexes whole.
            {{Ado::adBinary, Ado::adVarBinary},
             SqlDialect::ColumnType::sizedUpTo(QStringLiteral("varbinary"), 255, QStringLiteral("blob"), 1)},
            {{Ado::adLongVarBinary}, {QStringLiteral("longblob")}},
            {{Ado::adChar, Ado::adWChar}, {QStringLiteral("char"), SizeRule::DefinedSize}},
            {{Ado::adDBDate}, {QStringLiteral("date")}},
            {{Ado::adDBTime}, {QStringLiteral("time")}},
            {{Ado::adVarChar, Ado::adVarWChar}, {QStringLiteral("varchar"), SizeRule::DefinedSize}},
            {{Ado::adLongVarChar, Ado::adLongVarWChar}, {QStringLiteral("mediumtext")}},
    });
    d.m_otherType = {QStringLiteral("varchar(255)")};
    // MySQL refuses a table whose sized columns declare more than 65535 bytes
    // together, and InnoDB one whose row could keep more than 8126 bytes in
    // its page, counting in full each column of at most 255 bytes (utf8mb4
    // takes 4 a character). Both with a margin for the row's own overhead.
    d.m_rowBudget = {65000, 8000, 255, 20, 4, QStringLiteral("text")};
    d.m_reservedWords = wordSet(mySqlReserved);
    d.m_quoteOpen = u'`';
    d.m_quoteClose = u'`';
    d.m_doublesBackslashes = true;
    d.m_binaryPrefix = QStringLiteral("X'");
    d.m_binarySuffix = QStringLiteral("'");
    d.m_exactSingleTemplate = QStringLiteral("CAST(%1 AS DOUBLE)");
    // A -0 sent as its text is read as the number 0.
    d.m_keepsNegativeZero = false;
    d.m_createDatabaseTemplate = QStringLiteral("CREATE DATABASE IF NOT EXISTS %2 CHARACTER SET utf8mb4");
    // Asked first, so that a login allowed into an existing database but
    // not to create databases is never refused for a creation it does not need.
    d.m_databaseExistsTemplate = QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = %1");
    d.m_flushStatement = QStringLiteral("FLUSH TABLES");
    // Whatever the server's defaults: every character of the source travels
    // as utf8mb4; a value the column cannot hold is refused instead of cut or
    // replaced (strict mode); backslashes escape in literals, as the
    // literals are written (no NO_BACKSLASH_ESCAPES); a 0 stays 0 in an
    // auto-increment column; a missing storage engine is an error.
    d.m_sessionStatements = {
            QStringLiteral("SET NAMES utf8mb4;"),
            QStringLiteral("SET sql_mode = 'STRICT_ALL_TABLES,NO_AUTO_VALUE_ON_ZERO,NO_ENGINE_SUBSTITUTION';")};
    d.m_tableColumnsQuery = QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                           "DATABASE() AND TABLE_NAME = %1 ORDER BY ORDINAL_POSITION");
    // Lock names are the server's, not the database's, and at most 64
    // characters: the database's name goes in as its digest.
    d.m_databaseLock = {QString(), QStringLiteral("SELECT GET_LOCK(CONCAT('tabvault:', MD5(%1)), 0)")};
    // A statement past the server's packet limit ends the connection.
    d.m_statementLimitQuery = QStringLiteral("SELECT @@max_allowed_packet");
    d.m_statementLimitName = QStringLiteral("max_allowed_packet");
    // A database made in latin1 would turn every other character into '?'.
    d.m_tableOptions = QStringLiteral("CHARACTER SET utf8mb4");
    d.m_serverName = QStringLiteral("MySQL");
    d.m_nameLimit = 64;
    d.m_namesInBasicPlane = true;
    d.m_namesLoseTrailingBlanks = true;
    // These need a prefix length in an index, which would index only part of each value.
    d.m_unindexableTypes = {QStringLiteral("tinytext"), QStringLiteral("text"), QStringLiteral("mediumtext"),
                            QStringLiteral("longtext"), QStringLiteral("tinyblob"), QStringLiteral("blob"),
                            QStringLiteral("mediumblob"), QStringLiteral("longblob")};
    // A thousand rows a statement takes the round trip and the commit off
    // nearly every row; a million characters (at most 3 MiB of UTF-8) stay
    // within the smallest max_allowed_packet servers ship with (4 MiB).
    // InnoDB undoes a refused statement whole; MyISAM and Aria keep the rows
    // before the refused one, so their tables get one statement per row.
    d.m_rowBatching = {1000, 1000000,
                       QStringLiteral("SELECT e.TRANSACTIONS FROM information_schema.TABLES t"
                                      " JOIN information_schema.ENGINES e ON e.ENGINE = t.ENGINE"
                                      " WHERE t.TABLE_SCHEMA = DATABASE() AND t.TABLE_NAME = %1"),
                       0, QString(), QString(), QString()};
    // AUTO_INCREMENT needs a key that begins with its column, and the keys
    // come after the rows; once added, the counter goes on after the
    // largest key.
    d.m_designWords.autoIncrementAfterKeys = QStringLiteral("ALTER TABLE %1 MODIFY %2 %3 NOT NULL AUTO_INCREMENT");
    d.m_designWords.uniqueKeyForCounter = QStringLiteral(", ADD UNIQUE KEY (%2)");
    d.m_designWords.now = QStringLiteral("CURRENT_TIMESTAMP");
    d.m_designWords.today = QStringLiteral("(CURRENT_DATE)");
    d.m_designWords.newGuid = QStringLiteral("(UUID())");
    d.m_designWords.length = QStringLiteral("CHAR_LENGTH");
    d.m_designWords.columnCommentClause = QStringLiteral(" COMMENT %1");
    d.m_designWords.tableCommentStatement = QStringLiteral("ALTER TABLE %1 COMMENT = %2");
    // A column's comment may hold 1,024 characters, a table's 2,048.
    d.m_designWords.commentLimit = 1024;
    d.m_designWords.expressionDefaultsOnly = {QStringLiteral("text"), QStringLiteral("mediumtext"),
                                              QStringLiteral("longtext"), QStringLiteral("blob"),
                                              QStringLiteral("longblob")};
    return d;
}

const SqlDialect &SqlDialect::of(DestinationKind kind, NameCase names)
{
    const auto withCase = [](SqlDialect dialect, NameCase nameCase) {
        dialect.m_nameCase = nameCase;
        return dialect;
    };
    static const SqlDialect sqlServerDialect = sqlServer();
    static const SqlDialect mySqlDialect = mySql();
    static const SqlDialect postgreSqlDialect = postgreSql();
    static const SqlDialect sqliteDialect = sqlite();
    static const SqlDialect sqlServerKeepingCase = withCase(sqlServerDialect, NameCase::AsInSource);
    static const SqlDialect mySqlKeepingCase = withCase(mySqlDialect, NameCase::AsInSource);
    static const SqlDialect postgreSqlKeepingCase = withCase(postgreSqlDialect, NameCase::AsInSource);
    static const SqlDialect sqliteKeepingCase = withCase(sqliteDialect, NameCase::AsInSource);
    const bool keep = names == NameCase::AsInSource;
    switch (kind) {
    case DestinationKind::SqlServer:
        break;
    case DestinationKind::MySql:
        return keep ? mySqlKeepingCase : mySqlDialect;
    case DestinationKind::PostgreSql:
        return keep ? postgreSqlKeepingCase : postgreSqlDialect;
    case DestinationKind::Sqlite:
        return keep ? sqliteKeepingCase : sqliteDialect;
    }
    return keep ? sqlServerKeepingCase : sqlServerDialect;
}

QString SqlDialect::databaseLockName(const QString &databaseName) const
{
    return quotedLiteral(QStringLiteral("tabvault:") + databaseName);
}

QString SqlDialect::tableColumnsQuery(const QString &tableName) const
{
    return m_tableColumnsQuery.arg(quotedLiteral(tableName));
}

QString SqlDialect::transactionalTableQuery(const QString &tableName) const
{
    if (m_rowBatching.maxRows <= 1 || m_rowBatching.transactionalQuery.isEmpty())
        return QString();
    return m_rowBatching.transactionalQuery.arg(quotedLiteral(tableName));
}

int SqlDialect::fractionalSecondDigits() const
{
    return m_types.value(Ado::adDBTimeStamp).maxSize;
}

QString SqlDialect::GetTypeName(int adoType) const
{
    return m_types.value(adoType, m_otherType).name;
}

QString SqlDialect::ConvFieldType(const Field &iField) const
{
    const ColumnType type = m_types.value(iField.type(), m_otherType);
    const QString name = type.name.toLower();
    switch (type.size) {
    case SizeRule::None:
        return name;
    case SizeRule::DefinedSize:
        if (type.maxSize > 0 && (iField.definedSize() <= 0 || iField.definedSize() > type.maxSize))
            return type.whenUnknown;
        return name + QLatin1Char('(') + QString::number(iField.definedSize()) + QLatin1Char(')');
    case SizeRule::FractionalSeconds:
        if (iField.numericScale() <= 0)
            return type.whenUnknown;
        return name + QLatin1Char('(') + QString::number(std::min(iField.numericScale(), type.maxSize))
                + QLatin1Char(')');
    case SizeRule::PrecisionScale:
        if (iField.precision() <= 0)
            return type.whenUnknown;
        return name + QLatin1Char('(') + QString::number(iField.precision()) + QLatin1Char(',')
                + QString::number(iField.numericScale()) + QLatin1Char(')');
    }
    return name;
}

QStringList SqlDialect::columnTypes(const Fields &fields, const QStringList &indexedColumns) const
{
    QStringList types;
    struct Sized
    {
        int column;
        int bytes;
    };
    QList<Sized> movable;
    const RowBudget &budget = m_rowBudget;
    const auto inPage = [&](int bytes) { return bytes <= budget.longColumn + 2 ? bytes : budget.apartBytes; };
    int declared = 0;
    int page = 0;
    for (int i = 0; i < fields.count(); ++i) {
        const Field &field = fields.item(i);
        types << ConvFieldType(field);
        if (budget.declaredBytes <= 0)
            continue;
        const ColumnType &type = m_types.value(field.type(), m_otherType);
        if (type.size != SizeRule::DefinedSize || !types.last().endsWith(QLatin1Char(')'))) {
            declared += budget.apartBytes;
            page += budget.apartBytes;
            continue;
        }
        const int bytes = std::max(0, field.definedSize()) * (type.bytesPerUnit > 0 ? type.bytesPerUnit : budget.bytesPerCharacter) + 2;
        declared += bytes;
        page += inPage(bytes);
        // Only text may move to the text type kept apart.
        if (type.bytesPerUnit == 0 && !indexedColumns.contains(field.name(), Qt::CaseInsensitive)
            && bytes > budget.apartBytes)
            movable.append({i, bytes});
    }
    if (budget.declaredBytes <= 0)
        return types;
    // The widest first, so that as few columns as possible change type.
    std::stable_sort(movable.begin(), movable.end(), [](const Sized &a, const Sized &b) { return a.bytes > b.bytes; });
    const auto moveApart = [&](const Sized &sized) {
        types[sized.column] = budget.apartType;
        declared -= sized.bytes - budget.apartBytes;
        page -= inPage(sized.bytes) - budget.apartBytes;
    };
    for (const Sized &sized : std::as_const(movable)) {
        if (declared <= budget.declaredBytes)
            break;
        moveApart(sized);
    }
    for (const Sized &sized : std::as_const(movable)) {
        if (page <= budget.inPageBytes)
            break;
        if (types[sized.column] != budget.apartType && inPage(sized.bytes) > budget.apartBytes)
            moveApart(sized);
    }
    return types;
}

int SqlDialect::keyBytes(const QString &columnType) const
{
    const QString type = columnType.toLower();
    const qsizetype open = type.indexOf(u'(');
    const QString name = open < 0 ? type : type.left(open);
    const auto found = m_typeBytes.constFind(name);
    if (found == m_typeBytes.constEnd())
        return -1;
    // Sized text and binary types count their size; the sizes of other types
    // (decimal precision, fractional seconds) are within the fixed bytes.
    if (open < 0 || (name != QLatin1String("nvarchar") && name != QLatin1String("nchar")
                     && name != QLatin1String("varbinary")))
        return *found;
    bool isNumber = false;
    const int size = type.mid(open + 1).chopped(1).toInt(&isNumber);
    return isNumber ? size * *found : -1;
}

QString SqlDialect::indexRefusal(const QString &columnType) const
{
    if (!m_unindexableTypes.contains(columnType.toLower()))
        return QString();
    return QStringLiteral("%1 cannot index a column of type %2").arg(m_serverName, columnType);
}

bool SqlDialect::isReservedWord(const QString &name) const
{
    return m_reservedWords.contains(name.toUpper());
}

QString SqlDialect::quoteIdentifier(const QString &name) const
{
    const bool keepsCase = !m_foldsUnquotedNames || name == name.toLower();
    if (isPlainIdentifier(name) && !isReservedWord(name) && keepsCase)
        return name;
    QString inner = name;
    inner.replace(m_quoteClose, QString(2, m_quoteClose));
    return m_quoteOpen + inner + m_quoteClose;
}

QString SqlDialect::quotedIdentifier(const QString &name) const
{
    const QChar open = m_expressionQuote.isNull() ? m_quoteOpen : m_expressionQuote;
    const QChar close = m_expressionQuote.isNull() ? m_quoteClose : m_expressionQuote;
    QString inner = name;
    inner.replace(close, QString(2, close));
    return open + inner + close;
}

QString SqlDialect::quotedLiteral(const QString &text) const
{
    QString literal;
    appendQuotedLiteral(literal, text);
    return literal;
}

qsizetype SqlDialect::unholdableCharacter(QStringView text) const
{
    return m_textHoldsNul ? -1 : text.indexOf(QChar(u'\0'));
}

QString SqlDialect::textLiteral(const QString &text) const
{
    QString literal;
    appendTextLiteral(literal, text);
    return literal;
}

namespace {

bool isLineBreakOrNul(QChar c)
{
    return c == u'\r' || c == u'\n' || c == u'\0';
}

// The length of the run at from that holds no line break or NUL.
qsizetype plainRun(QStringView text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && !isLineBreakOrNul(text[end]))
        ++end;
    return end - from;
}

} // namespace

void SqlDialect::appendTextLiteral(QString &out, QStringView text) const
{
    Utf16Output output(out);
    appendTextLiteral(output, text);
}

void SqlDialect::appendQuotedLiteral(QString &out, QStringView text) const
{
    const auto escaped = [](QChar c) { return c == u'\\' || c == u'\r' || c == u'\n' || c == u'\0'; };
    if (!m_escapeStringPrefix.isEmpty() && std::any_of(text.begin(), text.end(), escaped))
        out += m_escapeStringPrefix;
    Utf16Output output(out);
    appendQuotedLiteral(output, text);
}

void SqlDialect::appendBinaryLiteral(QString &out, const QByteArray &bytes) const
{
    Utf16Output output(out);
    appendBinaryLiteral(output, bytes);
}

bool SqlDialect::appendExactDouble(QString &out, double value) const
{
    Utf16Output output(out);
    return appendExactDouble(output, value);
}

template<typename Output>
void SqlDialect::appendTextLiteral(Output &out, QStringView text) const
{
    const qsizetype first = m_characterFunction.isEmpty() ? text.size() : plainRun(text, 0);
    if (first == text.size()) {
        out.append(m_nationalPrefix);
        appendQuotedLiteral(out, text);
        return;
    }
    // Raw line breaks would split the statement's line in the dump file, and
    // a script client need not hand a carriage return inside a literal on:
    // CAST(N'a' AS nvarchar(max))+NCHAR(13)+NCHAR(10)+N'b'
    out.append(QStringLiteral("CAST(") + m_nationalPrefix);
    appendQuotedLiteral(out, text.first(first));
    out.append(QStringLiteral(" AS ") + m_longTextType + QLatin1Char(')'));
    for (qsizetype from = first; from < text.size();) {
        if (isLineBreakOrNul(text[from])) {
            out.append(m_concatenation + m_characterFunction + QLatin1Char('(')
                       + QString::number(text[from].unicode()) + QLatin1Char(')'));
            ++from;
            continue;
        }
        const qsizetype run = plainRun(text, from);
        out.append(m_concatenation + m_nationalPrefix);
        appendQuotedLiteral(out, text.sliced(from, run));
        from += run;
    }
}

template<typename Output>
void SqlDialect::appendQuotedLiteral(Output &out, QStringView text) const
{
    // Written through a pointer into room for the worst case (every
    // character escaped as two, or its UTF-8 bytes) and cut to what was
    // written: this runs for every text value of every row, and appending
    // run by run cost more than the characters themselves.
    using Unit = typename Output::Unit;
    Unit *to = out.room(std::max(2, Output::unitsPerTextUnit) * text.size() + 2);
    *to++ = Unit('\'');
    const bool escapes = m_doublesBackslashes;
    // The characters that need care, all below 64 but the backslash.
    constexpr quint64 low = 1ull << '\0' | 1ull << '\n' | 1ull << '\r' | 1ull << '\'';
    constexpr quint64 high = 1ull << ('\\' - 64);
    const char16_t *from = text.utf16();
    const char16_t *const end = from + text.size();
    // Most text has none of them: eight characters that hold none (and that
    // the output copies as they are) are copied at once, told by a few
    // vector compares, and of other eight the characters before the first
    // that needs care; that one is written on its own.
    constexpr qsizetype block = 8;
    while (from != end) {
        const char16_t *stop = end;
#if defined(__SSE2__)
        if (end - from >= block) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
            const auto is = [&](char16_t c) { return _mm_cmpeq_epi16(units, _mm_set1_epi16(short(c))); };
            const __m128i care = _mm_or_si128(_mm_or_si128(_mm_or_si128(is(u'\0'), is(u'\n')), is(u'\r')),
                                              _mm_or_si128(is(u'\''), is(u'\\')));
            const unsigned found = unsigned(_mm_movemask_epi8(care)) | Output::notPlain(units);
            Output::putEight(to, units);
            if (found == 0) {
                to += block;
                from += block;
                continue;
            }
            const int clean = std::countr_zero(found) / 2;
            to += clean;
            from += clean;
            stop = from + 1;
        }
#endif
        while (from < stop) {
            const char16_t c = *from;
            if (c >= 128 || !((c < 64 ? low >> c : high >> (c - 64)) & 1)) {
                to = Output::putText(to, from, end);
                continue;
            }
            ++from;
            if (c == u'\'' || (c == u'\\' && escapes)) {
                *to++ = Unit(c);
                *to++ = Unit(c);
            } else if (escapes) {
                // Where backslashes escape, line breaks and NUL are written as
                // escapes: a script client drops a raw carriage return before a
                // line feed and refuses a raw NUL, and a raw line feed would split
                // the statement's line in the dump file.
                *to++ = Unit('\\');
                *to++ = Unit(c == u'\r' ? 'r' : c == u'\n' ? 'n' : '0');
            } else {
                *to++ = Unit(c);
            }
        }
    }
    *to++ = Unit('\'');
    out.close(to);
}

template<typename Output>
void SqlDialect::appendBinaryLiteral(Output &out, const QByteArray &bytes) const
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    out.append(m_binaryPrefix);
    using Unit = typename Output::Unit;
    Unit *hex = out.room(2 * bytes.size());
    for (const char byte : bytes) {
        *hex++ = Unit(hexDigits[uchar(byte) >> 4]);
        *hex++ = Unit(hexDigits[uchar(byte) & 0xF]);
    }
    out.close(hex);
    out.append(m_binarySuffix);
}

template<typename Output>
bool SqlDialect::appendExactDouble(Output &out, double value) const
{
    if (!m_doublesAsExpressions || !std::isfinite(value))
        return false;
    // The shortest text where the server reads it back exactly, which is
    // nearly always; the exact expression where it would not.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    if (written.ec == std::errc() && ExactDoubleText::readsBackInSqlite(text, int(written.ptr - text), value))
        return false;
    QString expression;
    if (!ExactDoubleText::append(expression, value))
        return false;
    out.append(expression);
    return true;
}

template void SqlDialect::appendTextLiteral(Utf16Output &, QStringView) const;
template void SqlDialect::appendTextLiteral(Utf8Output &, QStringView) const;
template void SqlDialect::appendQuotedLiteral(Utf16Output &, QStringView) const;
template void SqlDialect::appendQuotedLiteral(Utf8Output &, QStringView) const;
template void SqlDialect::appendBinaryLiteral(Utf16Output &, const QByteArray &) const;
template void SqlDialect::appendBinaryLiteral(Utf8Output &, const QByteArray &) const;
template bool SqlDialect::appendExactDouble(Utf16Output &, double) const;
template bool SqlDialect::appendExactDouble(Utf8Output &, double) const;

const QString &SqlDialect::nonFiniteLiteral(double value) const
{
    if (std::isnan(value))
        return m_nonFinite.notANumber;
    return value > 0 ? m_nonFinite.infinity : m_nonFinite.negativeInfinity;
}

QString SqlDialect::exactReadExpression(const QString &quotedColumn, int adoType) const
{
    if (adoType == Ado::adSingle && !m_exactSingleTemplate.isEmpty())
        return m_exactSingleTemplate.arg(quotedColumn);
    if (adoType == Ado::adGUID && !m_exactGuidTemplate.isEmpty())
        return m_exactGuidTemplate.arg(quotedColumn);
    const bool text = adoType == Ado::adBSTR || adoType == Ado::adChar || adoType == Ado::adWChar
            || adoType == Ado::adVarChar || adoType == Ado::adLongVarChar || adoType == Ado::adVarWChar
            || adoType == Ado::adLongVarWChar;
    if (text && !m_exactTextTemplate.isEmpty())
        return m_exactTextTemplate.arg(quotedColumn);
    return quotedColumn;
}

QString SqlDialect::databaseStatement(const QString &statementTemplate, const QString &name) const
{
    // A plain name keeps the statement's plain text; others need the
    // national literal to compare right with the server's Unicode names.
    const QString literal = isAscii(name) ? quotedLiteral(name) : textLiteral(name);
    const QString identifier = quoteIdentifier(name);
    // One pass over the template, so a name cannot bring in a marker of its own.
    QString statement;
    for (qsizetype i = 0; i < statementTemplate.size(); ++i) {
        const QChar c = statementTemplate.at(i);
        const QChar next = i + 1 < statementTemplate.size() ? statementTemplate.at(i + 1) : QChar();
        if (c == u'%' && (next == u'1' || next == u'2')) {
            statement += next == u'1' ? literal : identifier;
            ++i;
        } else {
            statement += c;
        }
    }
    return statement;
}

QString SqlDialect::createDatabaseStatement(const QString &name) const
{
    return databaseStatement(m_createDatabaseTemplate, name);
}

QString SqlDialect::selectDatabaseStatement(const QString &name) const
{
    return databaseStatement(m_selectDatabaseTemplate, name);
}

QString SqlDialect::databaseExistsQuery(const QString &name) const
{
    return databaseStatement(m_databaseExistsTemplate, name);
}

QString SqlDialect::copyStatement(const QString &tableName) const
{
    return m_rowCopy.statement.isEmpty() ? QString() : m_rowCopy.statement.arg(tableName);
}

QString SqlDialect::indexName(const QString &tableName, const QString &sourceIndexName) const
{
    return quoteIdentifier(fittedName(composedIndexName(tableName, sourceIndexName)));
}

QString SqlDialect::composedIndexName(const QString &tableName, const QString &sourceIndexName) const
{
    return m_indexNamesPerTable ? sourceIndexName : tableName + QLatin1Char('_') + sourceIndexName;
}
