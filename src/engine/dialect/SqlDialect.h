// One destination dialect: its column type table, how it quotes names, how it
// writes text and binary literals, and the few statements that differ between
// servers. There is one object per DestinationKind, built from plain data and
// chosen once; the engine asks the object and never tests the kind itself.
#pragma once

#include "engine/core/DestinationKind.h"
#include "engine/dialect/ExpressionWords.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class DestinationNames;
class Field;
class Fields;

class SqlDialect
{
public:
    // How a column type takes the sizes of its source field.
    enum class SizeRule {
        None,             // the name stands alone
        DefinedSize,      // name(N), N the field's defined size
        PrecisionScale,   // name(P,S); whenUnknown when the precision is not known
        FractionalSeconds, // name(D), D the field's fractional digits up to maxSize; whenUnknown for none
    };

    struct ColumnType
    {
        ColumnType() = default;
        ColumnType(QString typeName, SizeRule sizeRule = SizeRule::None, QString unknownPrecisionText = QString())
            : name(std::move(typeName)), size(sizeRule), whenUnknown(std::move(unknownPrecisionText)) {}
        // A sized type up to maxSize, the full type text otherwise (a size
        // beyond it or none at all); bytesPerUnit what one unit of the size
        // takes in a row, 0 for the dialect's bytes per character.
        static ColumnType sizedUpTo(QString typeName, int maxSize, QString otherwise, int bytesPerUnit = 0)
        {
            ColumnType type(std::move(typeName), SizeRule::DefinedSize, std::move(otherwise));
            type.maxSize = maxSize;
            type.bytesPerUnit = bytesPerUnit;
            return type;
        }

        QString name;
        SizeRule size = SizeRule::None;
        QString whenUnknown;   // the full type text when the precision (or a size within maxSize) is unknown
        int maxSize = 0;       // 0: any size
        int bytesPerUnit = 0;
    };

    // What a server lets a row hold, where it limits that: a limit on the
    // declared bytes of all sized columns together, and a smaller one on what
    // it keeps in the row's page, where only columns up to longColumn bytes
    // count in full and longer ones or text kept apart count apartBytes.
    struct RowBudget
    {
        int declaredBytes = 0;      // 0: no limits
        int inPageBytes = 0;
        int longColumn = 0;
        int apartBytes = 0;
        int bytesPerCharacter = 0;  // of a sized character column
        QString apartType;          // a text type the server keeps out of the row
    };

    // How the rows of a table may travel in multi-row insert statements,
    // "Insert into t values(...),(...);", where the destination allows it.
    // Only into a table whose engine undoes a refused statement whole, so
    // that a refused batch leaves nothing behind and can be replayed row by
    // row; transactionalQuery asks that of the server (%1: the table's name
    // as a text literal), and answers "YES" when it holds.
    //
    // Where every table undoes a refused statement whole, transactionalQuery
    // is empty and every table gets batches. Where the server commits each
    // statement to its log, batches travel inside explicit transactions of
    // about transactionRows rows (0: none), opened, committed and rolled
    // back by the three statements given.
    struct RowBatching
    {
        int maxRows = 0;               // 0 or 1: every row its own statement
        qsizetype maxCharacters = 0;   // of one batch statement, to stay within the server's packet
        QString transactionalQuery;
        qsizetype transactionRows = 0;
        QString beginTransaction;
        QString commitTransaction;
        QString rollbackTransaction;
    };

    // The statements that hold all rows of a table in one transaction, where
    // the destination keeps the rows before a refused one in it; empty when
    // each row statement commits on its own.
    struct RowsTransaction
    {
        QString begin;
        QString commit;
        // Sent when the commit was refused, so that nothing of the
        // transaction stands; refused in turn where none is open.
        QString rollback;
    };

    // How the rows of a table may travel in the server's copy format, where
    // the destination takes it: statement starts a copy of every column in
    // table order (%1: the table's name as it stands in statements).
    struct RowCopy
    {
        QString statement;             // empty: the dialect has no copy format
        int maxRows = 0;
        qsizetype maxCharacters = 0;   // of one chunk's lines
    };

    // How the dialect writes the design of a table beyond its columns'
    // types. The statements' %1 is the table's name, %2 a column's, %3 its
    // type; an empty statement is one the dialect does not need.
    struct DesignWords
    {
        // After an AutoNumber column's type in the create statement; empty
        // where the counter can only be added once the keys exist.
        QString identityClause;
        // Around the rows of a table with an AutoNumber column, which keep
        // their keys; these need the insert statements to list the columns.
        QString identityInsertOn;
        QString identityInsertOff;
        // Makes an AutoNumber column counting after the keys exist (or moves
        // its counter past the largest key; %4 is the table as it stands in
        // statements and %5 the column's own name, each as a text literal,
        // as PostgreSQL reads the one as a name and takes the other as it
        // is), and adds the unique key a counter needs where no index begins
        // with it.
        QString autoIncrementAfterKeys;
        QString uniqueKeyForCounter;
        // Defaults and conditions: the current time stamp and date, a new
        // GUID, and the function that counts a text's characters.
        QString now;
        QString today;
        QString newGuid;
        QString length;
        // How a default or condition writes True and False.
        QString trueValue = QStringLiteral("1");
        QString falseValue = QStringLiteral("0");
        // A saved query's row limit in a view: before the select list
        // (topClause) or after the query (limitClause); %1 the number.
        QString topClause;
        QString limitClause = QStringLiteral(" LIMIT %1");
        // The line a script needs around a CREATE VIEW, which must stand
        // alone in its batch; empty where none is needed.
        QString batchSeparator;
        // Drops the view %1 where there is one; empty where a script may
        // hold no statement that drops a view.
        QString dropView = QStringLiteral("DROP VIEW IF EXISTS %1");
        // Whether constraints can be added to a table once it exists, which
        // is where CHECK constraints and foreign keys come.
        bool constraintsAfterCreate = true;
        // Where the counter is the key itself: the clause after the type of
        // an AutoNumber column of keyCounterType that is the whole primary
        // key, in place of the key's own clause. Empty where none.
        QString keyCounterClause;
        QString keyCounterType;
        // Whether a CHECK may read the clock; a server that evaluates CHECK
        // only on its row's own values refuses it.
        bool clockInConditions = false;
        // Descriptions as comments: a clause after a column's definition
        // (%1 the text as a literal), or statements once the keys exist (%1
        // the table as it stands in statements, %2 the text as a literal,
        // %3 the table's name as a literal, %4 the column as it stands in
        // statements, %5 its name as a literal); and the longest text the
        // destination keeps, 0 for no limit.
        QString columnCommentClause;
        QString tableCommentStatement;
        QString columnCommentStatement;
        int commentLimit = 0;
        // Where a comment must be a constant, a line break in it has no
        // literal and is written as a blank.
        bool commentsOnOneLine = false;
        // Column types that take a DEFAULT only as an expression in parentheses.
        QStringList expressionDefaultsOnly;
    };

    // How the run names a destination table or column after its source:
    // in lower case, or as the source has it.
    enum class NameCase { Lower, AsInSource };

    static const SqlDialect &of(DestinationKind kind, NameCase names = NameCase::Lower);

    // The name a destination table, view, column or constraint takes for
    // this source name, unquoted: every statement and query of a run names
    // the server's objects through this one function, so they all agree.
    // It is the name in the run's case, which the destination keeps whole
    // (SqlDialectNames.cpp has the rule): a character the destination cannot
    // hold in a name becomes '_', a name longer than it keeps is cut, and a
    // name changed so ends in '_' and eight hexadecimal digits of its source
    // name's SHA-256, which keep two changed names apart. A name the run's
    // DestinationNames found meeting another takes the name given there.
    QString destinationName(const QString &sourceName) const;
    // The same, as it stands in a statement.
    QString destinationIdentifier(const QString &sourceName) const
    {
        return quoteIdentifier(destinationName(sourceName));
    }
    // A column's name: destinationName, or the name given where it met
    // another column of its table.
    QString columnName(const QString &sourceTable, const QString &sourceColumn) const;
    QString columnIdentifier(const QString &sourceTable, const QString &sourceColumn) const
    {
        return quoteIdentifier(columnName(sourceTable, sourceColumn));
    }
    // Why destinationName (or columnName) changes a name beyond its case,
    // for the log; empty when the name stays as it is.
    QString nameChange(const QString &sourceName) const;
    QString columnNameChange(const QString &sourceTable, const QString &sourceColumn) const;
    // A name the run makes of others (an index's or a constraint's), as the
    // destination keeps it whole: the rule of destinationName without its
    // change of case.
    QString fittedName(const QString &name) const;
    // The name a source name takes where it meets another: the name in the
    // run's case, cut to leave room for the suffix of hashed (its source
    // name, or that with a count where even that meets another).
    QString separateName(const QString &sourceName, const QString &hashed) const;
    // The same dialect naming the objects of one run: its names that meet
    // another are taken from (and the columns of each table are added to)
    // names. Every part of a run is given this one dialect.
    SqlDialect withNames(std::shared_ptr<DestinationNames> names) const;
    DestinationNames *names() const { return m_names.get(); }
    // The name in the run's case, before the destination's rule.
    QString casedName(const QString &sourceName) const;

    const DesignWords &designWords() const { return m_designWords; }
    const ExpressionWords &expressionWords() const { return m_expressionWords; }

    const RowBatching &rowBatching() const { return m_rowBatching; }
    // The query whose answer is "YES" when the table undoes a refused
    // statement whole; empty when the dialect sends each row alone.
    QString transactionalTableQuery(const QString &tableName) const;

    // The fractional digits of seconds a date-time column keeps at most.
    int fractionalSecondDigits() const;

    // The type table's name for an ADO data type number, without sizes.
    QString GetTypeName(int adoType) const;
    // The destination column type of a source field, sizes included.
    QString ConvFieldType(const Field &iField) const;
    // The column types of a whole table. Where the server limits what a row
    // keeps in place and the table's sized text columns would pass that
    // limit, the largest of them that no index uses take the dialect's text
    // type kept apart, so that the table can be created at all and every
    // value still fits.
    QStringList columnTypes(const Fields &fields, const QStringList &indexedColumns) const;

    // What a primary key may hold at most in bytes where the server creates
    // a wider one and refuses only the rows whose key passes it; 0 where it
    // has no such limit. keyBytes is what a column of the type (as
    // columnTypes writes it) may take in a key at most, -1 when unknown.
    int maxKeyBytes() const { return m_maxKeyBytes; }
    int keyBytes(const QString &columnType) const;

    // Why the server cannot index a column of this type (as columnTypes
    // writes it), or nothing when it can.
    QString indexRefusal(const QString &columnType) const;
    // Why the server would not keep this name (unquoted, in the run's case)
    // whole, or empty when it would: a longer one is refused or, by
    // PostgreSQL, cut without an error.
    QString nameRefusal(const QString &name) const;
    // The server's name as messages give it ("PostgreSQL").
    const QString &serverName() const { return m_serverName; }

    bool isReservedWord(const QString &name) const;
    // A name as it stands in a statement: a plain identifier that is not a
    // reserved word as it is, any other name quoted so that it cannot change
    // what the statement does.
    QString quoteIdentifier(const QString &name) const;
    // A name quoted whatever it is, as a saved query's names are written: in
    // a quote that no server reads as anything but a name.
    QString quotedIdentifier(const QString &name) const;

    // A text literal with the dialect's national prefix and escapes.
    QString textLiteral(const QString &text) const;
    // The same escapes without the national prefix, for numbers, dates and
    // the names of catalogue lookups; with the escape-string prefix where an
    // escape is written and the dialect needs one for it (PostgreSQL).
    QString quotedLiteral(const QString &text) const;
    // Where in text a character lies that the dialect's text cannot hold
    // (a NUL on PostgreSQL), or -1.
    qsizetype unholdableCharacter(QStringView text) const;
    // The same two, and a binary literal (every byte in hexadecimal),
    // appended to a statement being built: one pass over the value and no
    // temporary strings, as they run for every value of every row.
    void appendTextLiteral(QString &out, QStringView text) const;
    void appendQuotedLiteral(QString &out, QStringView text) const;
    void appendBinaryLiteral(QString &out, const QByteArray &bytes) const;
    // Where the server may read a double's decimal text to a neighbouring
    // double, appends an expression that gives its exact bits and returns
    // true; else false, and the value is written as its shortest text.
    bool appendExactDouble(QString &out, double value) const;
    // Whether a floating-point column keeps the sign of a zero: where it
    // does not, -0 arrives as 0, which the run names as a change.
    bool keepsNegativeZero() const { return m_keepsNegativeZero; }
    // NaN and the infinities, which a double or single column of some
    // servers holds: the literal of each, empty where the server has none
    // for it (a row holding it is then refused, naming the value).
    struct NonFiniteLiterals
    {
        QString notANumber;
        QString infinity;
        QString negativeInfinity;
    };
    // The literal of a value that is not finite; empty where there is none.
    const QString &nonFiniteLiteral(double value) const;
    // The same four into a statement's text or its UTF-8 bytes
    // (engine/dialect/LiteralOutput.h: Utf16Output, Utf8Output).
    template<typename Output>
    void appendTextLiteral(Output &out, QStringView text) const;
    template<typename Output>
    void appendQuotedLiteral(Output &out, QStringView text) const;
    template<typename Output>
    void appendBinaryLiteral(Output &out, const QByteArray &bytes) const;
    template<typename Output>
    bool appendExactDouble(Output &out, double value) const;

    // The statements that create the target database if it is missing and
    // make it the connection's current database.
    // Both are empty where the destination is one database file.
    QString createDatabaseStatement(const QString &name) const;
    // Empty where a statement cannot select a database: the connection then
    // opens the database itself (a reconnection), or has only the one.
    QString selectDatabaseStatement(const QString &name) const;
    // Where the server has no "create if missing": a query that gives a row
    // when the database exists, so that the creation is sent only when it
    // does not. Empty where the creation statement checks for itself.
    QString databaseExistsQuery(const QString &name) const;

    // How a column is selected when a table is read back to be compared
    // with its source: so that its value arrives exactly as stored.
    QString exactReadExpression(const QString &quotedColumn, int adoType) const;
    // The session settings every statement of a conversion relies on: sent
    // on the destination connection as soon as it opens, and written at the
    // head of every script, so that a script client loads it as the
    // converter's own session would on any server, whatever its defaults.
    const QStringList &sessionStatements() const { return m_sessionStatements; }
    // What follows a create statement's closing parenthesis: the table's
    // character set where a server's default could lose characters; empty
    // when the dialect needs nothing.
    const QString &tableOptions() const { return m_tableOptions; }

    // How a run claims its destination database for itself, so that a
    // second run into the same database is refused instead of mixing its
    // rows in: take (when not empty) asks for the server's named lock, held
    // by the session until it closes, and held answers 1 while this session
    // holds it and 0 when another does. %1 stands for the lock's name as a
    // text literal. Empty where the dialect has no such lock.
    struct DatabaseLock
    {
        QString take;
        QString held;
    };
    const DatabaseLock &databaseLock() const { return m_databaseLock; }
    // The lock's name for a database, as the statements above want it.
    QString databaseLockName(const QString &databaseName) const;

    // The query whose answer is the most bytes the server takes in one
    // statement, and its setting's name for messages; empty where the
    // dialect's servers set no such limit a statement could reach.
    const QString &statementLimitQuery() const { return m_statementLimitQuery; }
    const QString &statementLimitName() const { return m_statementLimitName; }

    // The query whose rows name the columns of an existing table of the
    // current database in their order; no rows when there is no such table.
    QString tableColumnsQuery(const QString &tableName) const;

    // Sent after a table's statements; empty when the dialect has none.
    const QString &flushStatement() const { return m_flushStatement; }
    // True when a unique index counts Nulls as equal values, so that it must
    // leave rows with Nulls out to accept what the source accepts.
    bool uniqueIndexesNeedNullFilter() const { return m_uniqueIndexesNeedNullFilter; }
    // The session setting a filtered index needs, sent before the first one
    // of a table; empty when the dialect needs none.
    const QString &filteredIndexSetting() const { return m_filteredIndexSetting; }
    // An index's name as it stands in its create statement. Where index names
    // are shared by all tables of a database, the table's name comes first,
    // so that the Access names that repeat from table to table ("PrimaryKey",
    // "ID") stay apart.
    // The name is fitted as fittedName fits it; composedIndexName is the
    // name before that.
    QString indexName(const QString &tableName, const QString &sourceIndexName) const;
    QString composedIndexName(const QString &tableName, const QString &sourceIndexName) const;
    // True where a primary key cannot be added to an existing table: it is
    // then written in the create statement.
    bool primaryKeyInCreate() const { return m_primaryKeyInCreate; }
    const RowsTransaction &rowsTransaction() const { return m_rowsTransaction; }
    const RowCopy &rowCopy() const { return m_rowCopy; }
    // The statement that starts a copy into the table; empty without a copy format.
    QString copyStatement(const QString &tableName) const;

private:
    SqlDialect() = default;
    // A template's %1 replaced by the name as a text literal, %2 as an identifier.
    QString databaseStatement(const QString &statementTemplate, const QString &name) const;
    static SqlDialect sqlServer();
    static SqlDialect mySql();
    static SqlDialect postgreSql();   // PostgreSqlDialect.cpp
    static SqlDialect sqlite();       // SqliteDialect.cpp

    QHash<int, ColumnType> m_types;
    ColumnType m_otherType;
    RowBudget m_rowBudget;
    QSet<QString> m_reservedWords;   // upper case
    QChar m_quoteOpen;
    QChar m_quoteClose;
    // The quote of quotedIdentifier where it is another: SQLite takes a name
    // in double quotes that is no column for a text, in back quotes never.
    QChar m_expressionQuote;
    QString m_nationalPrefix;        // before a text literal's opening quote
    bool m_doublesBackslashes = false;
    // Before a literal without the national prefix that holds an escape:
    // PostgreSQL reads backslashes as escapes only in E'...'.
    QString m_escapeStringPrefix;
    // Whether its text can hold U+0000 (PostgreSQL's cannot).
    bool m_textHoldsNul = true;
    // Where no escape can write a line break or NUL inside a literal, text
    // holding one is joined from pieces and calls of this function (with the
    // character's code), the first piece cast to the long text type so that
    // the joined value is not cut at the short type's length.
    QString m_characterFunction;
    QString m_longTextType;
    QString m_concatenation = QStringLiteral("+");
    QString m_binaryPrefix;
    QString m_binarySuffix;
    bool m_doublesAsExpressions = false;
    bool m_keepsNegativeZero = true;
    NonFiniteLiterals m_nonFinite;
    // The server folds an unquoted name to lower case: a name with capitals
    // is quoted, so that it stays the name it is ("Sales", not "sales").
    bool m_foldsUnquotedNames = false;
    NameCase m_nameCase = NameCase::Lower;
    // %1 the database name as a text literal, %2 as an identifier.
    QString m_createDatabaseTemplate;
    QString m_databaseExistsTemplate;
    QString m_selectDatabaseTemplate = QStringLiteral("USE %2;");
    QString m_flushStatement;
    QStringList m_sessionStatements;
    QString m_tableColumnsQuery;   // %1: the table name as a text literal
    DatabaseLock m_databaseLock;
    QString m_statementLimitQuery;
    QString m_statementLimitName;
    QString m_tableOptions;
    bool m_uniqueIndexesNeedNullFilter = false;
    QString m_filteredIndexSetting;
    QString m_serverName;
    QSet<QString> m_unindexableTypes;   // lower case, as columnTypes writes them
    int m_nameLimit = 0;                // the longest name the server keeps, 0: no limit
    bool m_nameLimitInBytes = false;    // counted in UTF-8 bytes, not UTF-16 units
    // Names are kept as three-byte UTF-8 (MySQL's utf8mb3), which holds no
    // character outside the Basic Multilingual Plane.
    bool m_namesInBasicPlane = false;
    // The server refuses (MySQL) or drops (SQL Server) blanks at the end of
    // a name.
    bool m_namesLoseTrailingBlanks = false;
    // How a name is changed, and why; the name and its reasons.
    struct FittedName
    {
        QString name;
        QStringList reasons;
    };
    FittedName fit(const QString &name, const QString &hashed) const;
    std::shared_ptr<DestinationNames> m_names;
    bool m_indexNamesPerTable = true;
    bool m_primaryKeyInCreate = false;
    // %1 a single-precision column, where the server's own text of it would
    // round it (MySQL writes six digits); empty to select it as it is.
    QString m_exactSingleTemplate;
    // A GUID read back in the source's form, {XXXXXXXX-...}, where the server
    // keeps it in a type of its own; empty where it is kept as that text.
    QString m_exactGuidTemplate;
    // %1 a text column, where the server's text as the driver hands it over
    // is not what it stores; empty to select it as it is.
    QString m_exactTextTemplate;
    int m_maxKeyBytes = 0;
    QHash<QString, int> m_typeBytes;    // a fixed type's bytes, or a sized type's bytes per unit of its size
    RowBatching m_rowBatching;
    RowsTransaction m_rowsTransaction;
    RowCopy m_rowCopy;
    DesignWords m_designWords;
    ExpressionWords m_expressionWords;
};
