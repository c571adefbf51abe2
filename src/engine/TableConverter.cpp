// The conversion of one table, in this order: drop, create, one insert per
// row, then the key and the indexes, then the dialect's flush. The key and
// indexes come after the rows so that no row can be refused by an index and
// the load does not maintain them row by row. Every statement but the flush
// is reported, so the dump file rebuilds what the server got.
#include "engine/TableConverter.h"

#include "engine/design/IndexColumns.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/Recordset.h"
#include "connectivity/access/SourceQuery.h"
#include "engine/core/ConversionEvents.h"
#include "engine/design/DesignCatalogue.h"
#include "engine/core/EventPump.h"
#include "engine/design/IndexCatalogue.h"
#include "engine/rows/InsertStatementWriter.h"
#include "engine/rows/RefusedRows.h"
#include "engine/rows/RowStatementRunner.h"
#include "engine/core/RowStatementSink.h"
#include "engine/dialect/SqlDialect.h"
#include "engine/core/StatementTarget.h"
#include "engine/core/StepRunner.h"
#include "engine/design/RelationshipConverter.h"
#include "engine/design/TableDesignWriter.h"
#include "engine/dialect/DestinationNames.h"

#include <cmath>

namespace {

// Room left in a statement for what the server's protocol adds to it.
constexpr qsizetype statementLimitMargin = 1024;

// The state of one call of convertTable; nothing outlives it.
class OneTable
{
public:
    OneTable(StatementTarget &destination, ConversionEvents *events, const SqlDialect &dialect,
             const QString &sourceTable, bool executing, TableConversionResult &result)
        : m_destination(destination), m_events(events), m_dialect(dialect), m_sourceTable(sourceTable),
          m_executing(executing), m_result(result) {}

    // Executes the statement unless only a script is wanted, then reports it.
    // Returns false when the server refused it.
    bool send(const QString &sql)
    {
        const bool accepted = !m_structureExecuted || execute(sql);
        report(sql);
        return accepted;
    }
    // The same for a statement around the rows (a transaction's begin and
    // commit), which runs also into a table the destination keeps.
    bool sendAroundRows(const QString &sql)
    {
        const bool accepted = execute(sql);
        report(sql);
        return accepted;
    }

    // A row statement goes to the table's row runner, which runs it at once
    // or with its batch, and is reported as it stands. Where the rows name
    // their columns, the runner gets the statement with its column list.
    void sendRow(const QString &sql, RowStatementRunner &rows)
    {
        if (m_columnPrefix.isEmpty())
            rows.add(sql);
        else
            rows.add(m_columnPrefix + sql.mid(m_rowPrefix.size()));
        report(sql);
    }

    // A row statement of a table that goes to no server, reported to the
    // sink as the bytes it was built as.
    void sendUnsentRow(RowStatementSink &sink, QByteArrayView utf8, const RowStatementSink::Text &text,
                       RowStatementRunner &rows)
    {
        rows.addUnsent();
        m_handlers.run([&] { sink.rowStatement(utf8, text); });
    }

    // Nothing more of the table goes to the destination; its statements are
    // still reported.
    void stopExecuting() { m_executing = false; }
    // The destination keeps its own table: the create, key and index
    // statements are reported only, the rows executed.
    void keepStructure() { m_structureExecuted = false; }
    // False once the destination's own table is kept: nothing of the
    // structure (nor of the design) goes to it.
    bool structureExecuted() const { return m_structureExecuted; }
    // The executed row statements name their columns: rowPrefix is what the
    // reported ones start with, columnPrefix what replaces it.
    void nameColumns(const QString &rowPrefix, const QString &columnPrefix)
    {
        m_rowPrefix = rowPrefix;
        m_columnPrefix = columnPrefix;
    }
    const QString &executedRowPrefix(const QString &rowPrefix) const
    {
        return m_columnPrefix.isEmpty() ? rowPrefix : m_columnPrefix;
    }
    bool executing() const { return m_executing; }

    // Runs one statement unless only a script is wanted, and counts it.
    // Returns false when the server refused it.
    bool execute(const QString &sql) { return !run(sql); }

    // As execute(), but gives the server's text when it refused the statement.
    std::optional<QString> run(const QString &sql)
    {
        if (!m_executing)
            return std::nullopt;
        ++m_result.statementsExecuted;
        std::optional<QString> refusal = tooLong(sql);
        if (!refusal)
            refusal = m_destination.execute(sql);
        if (!refusal)
            return std::nullopt;
        if (m_destination.connectionLost()) {
            // Not a refusal: the table ends here, and nothing more is sent.
            --m_result.statementsExecuted;
            if (m_result.connectionLost.isEmpty())
                m_result.connectionLost = *refusal;
            m_executing = false;
            return refusal;
        }
        ++m_result.statementsRefused;
        if (m_result.firstRefusal.isEmpty())
            m_result.firstRefusal = *refusal;
        return refusal;
    }

    // A statement of the design: its refusal loses no row, so it is kept for
    // the log instead of failing the table. Returns the server's text.
    std::optional<QString> sendDesign(const QString &sql)
    {
        std::optional<QString> refusal;
        if (m_executing) {
            ++m_result.statementsExecuted;
            refusal = m_destination.execute(sql);
        }
        report(sql);
        return refusal;
    }

    void progress(qint32 percentage)
    {
        if (m_events)
            m_handlers.run([&] { m_events->Progress(percentage); });
    }

    // The table's name, and one of its columns', as they stand in statements.
    QString tableName() const { return m_dialect.destinationIdentifier(m_sourceTable); }
    QString column(const QString &sourceName) const { return m_dialect.columnIdentifier(m_sourceTable, sourceName); }

    QString columnList(const QStringList &columns) const
    {
        QStringList names;
        for (const QString &name : columns)
            names.append(column(name));
        return names.join(QLatin1Char(','));
    }

    // How many rows a statement may carry into this table: the dialect's
    // batch where the destination takes batches and the server says the
    // table undoes a refused statement whole, else one.
    int rowsPerStatement(const QString &sourceName)
    {
        const SqlDialect::RowBatching &batching = m_dialect.rowBatching();
        if (!m_executing || !m_destination.acceptsRowBatches() || batching.maxRows <= 1)
            return 1;
        if (batching.transactionalQuery.isEmpty())
            return batching.maxRows;   // every table of the server undoes a refused statement whole
        const QString query = m_dialect.transactionalTableQuery(m_dialect.destinationName(sourceName));
        const std::optional<QString> answer = m_destination.queryValue(query);
        return answer && answer->compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0
                ? m_dialect.rowBatching().maxRows
                : 1;
    }

    // The rows' batching within what the server takes in one statement:
    // batches stay below its limit, whatever their characters weigh in UTF-8
    // (at most 3 bytes each).
    SqlDialect::RowBatching rowBatching()
    {
        SqlDialect::RowBatching batching = m_dialect.rowBatching();
        const qsizetype limit = m_executing ? m_destination.maxStatementBytes() : 0;
        if (limit > 0 && batching.maxCharacters > 0)
            batching.maxCharacters = std::max<qsizetype>(1, std::min(batching.maxCharacters,
                                                                     (limit - statementLimitMargin) / 3));
        return batching;
    }

private:
    // A statement the server could not take: sending it would end the
    // connection, so it fails here, naming the limit.
    std::optional<QString> tooLong(const QString &sql)
    {
        const qsizetype limit = m_destination.maxStatementBytes();
        if (limit <= 0 || sql.size() + statementLimitMargin <= limit / 3)
            return std::nullopt;
        const qsizetype bytes = sql.toUtf8().size();
        if (bytes + statementLimitMargin <= limit)
            return std::nullopt;
        return QStringLiteral("the statement is %1 bytes, more than the %2 bytes the server takes in one statement (%3)")
                .arg(bytes)
                .arg(limit)
                .arg(m_dialect.statementLimitName());
    }

    void report(const QString &sql)
    {
        if (m_events) {
            QString reported = sql;
            m_handlers.run([&] { m_events->ExecuteInfo(reported); });
        }
    }

    StatementTarget &m_destination;
    ConversionEvents *m_events;
    const SqlDialect &m_dialect;
    const QString &m_sourceTable;
    bool m_executing;
    bool m_structureExecuted = true;
    QString m_rowPrefix;
    QString m_columnPrefix;
    TableConversionResult &m_result;
    // An error in a handler of the holder is its own; the conversion goes on.
    StepRunner m_handlers;
};

bool isKeyColumn(const QList<TableIndex> &indexes, const QString &column)
{
    for (const TableIndex &index : indexes) {
        if (index.kind == TableIndex::Kind::PrimaryKey
            && index.columns.contains(column, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Whether a column may hold Null on the destination: nullable in the source
// and not part of the key. A column the source rows do not show counts as
// nullable, which errs on the side of accepting every source row.
bool isNullableColumn(const Fields &fields, const QList<TableIndex> &indexes, const QString &column)
{
    if (isKeyColumn(indexes, column))
        return false;
    for (int i = 0; i < fields.count(); ++i) {
        if (fields.item(i).name().compare(column, Qt::CaseInsensitive) == 0)
            return fields.item(i).isNullable();
    }
    return true;
}

// Why the server cannot create the index on the types its columns got, or
// nothing when it can.
QString unindexableColumn(const Fields &fields, const QStringList &types, const TableIndex &index,
                          const SqlDialect &dialect)
{
    for (const QString &column : index.columns) {
        for (int i = 0; i < fields.count(); ++i) {
            if (fields.item(i).name().compare(column, Qt::CaseInsensitive) != 0)
                continue;
            const QString refusal = dialect.indexRefusal(types[i]);
            if (!refusal.isEmpty())
                return QStringLiteral("column '%1': %2").arg(fields.item(i).name(), refusal);
            break;
        }
    }
    return QString();
}

// A warning when the key's columns may hold more bytes together than the
// server keeps in a key, or nothing.
QString wideKey(const Fields &fields, const QStringList &types, const TableIndex &key, const SqlDialect &dialect)
{
    if (dialect.maxKeyBytes() <= 0)
        return QString();
    int bytes = 0;
    for (const QString &column : key.columns) {
        for (int i = 0; i < fields.count(); ++i) {
            if (fields.item(i).name().compare(column, Qt::CaseInsensitive) == 0) {
                bytes += std::max(0, dialect.keyBytes(types[i]));
                break;
            }
        }
    }
    if (bytes <= dialect.maxKeyBytes())
        return QString();
    return QStringLiteral("primary key '%1' (%2) may hold up to %3 bytes, more than the %4 a key keeps: rows whose "
                          "key is longer will be refused and counted")
            .arg(key.name, key.columns.join(QStringLiteral(", ")))
            .arg(bytes)
            .arg(dialect.maxKeyBytes());
}

QStringList fieldNames(const Fields &fields)
{
    QStringList names;
    for (int i = 0; i < fields.count(); ++i)
        names.append(fields.item(i).name());
    return names;
}

// Why the rows may not go into the destination's existing table of this
// name; empty when there is none (it is created) or when it has the source
// table's columns (the rows are appended to it, which keeps its own
// structure). Names compare as the destinations compare them, without case.
QString keptTableRefusal(StatementTarget &destination, const SqlDialect &dialect, const Fields &fields,
                         const QString &sTableName, OneTable &table)
{
    const std::optional<QStringList> existing =
            destination.queryColumn(dialect.tableColumnsQuery(dialect.destinationName(sTableName)));
    // A destination that cannot be asked gets the create as it stands; the
    // rows name their columns, so a table of another shape refuses them
    // rather than take their values into the wrong columns.
    if (!existing || existing->isEmpty())
        return QString();
    QStringList wanted;
    for (const QString &name : fieldNames(fields))
        wanted.append(dialect.columnName(sTableName, name));
    QStringList there;
    for (const QString &name : *existing)
        there.append(dialect.destinationName(name));
    // The servers' column names compare without case.
    QStringList sortedWanted;
    for (const QString &name : wanted)
        sortedWanted.append(name.toLower());
    QStringList sortedThere;
    for (const QString &name : there)
        sortedThere.append(name.toLower());
    sortedWanted.sort();
    sortedThere.sort();
    if (sortedWanted == sortedThere) {
        table.keepStructure();
        return QString();
    }
    return QStringLiteral("the destination already has a table '%1' with other columns (%2) than the source's (%3); "
                          "nothing was sent to it")
            .arg(dialect.destinationName(sTableName), there.join(QStringLiteral(", ")), wanted.join(QStringLiteral(", ")));
}

// The columns among these that hold a Null in some row of the table: one
// pass over the rows, holding one row at a time.
QStringList columnsWithNulls(Connection &source, const QString &sTableName, const QStringList &columns)
{
    Recordset rows;
    rows.setCursorLocation(Ado::adUseClient);
    rows.open(SourceQuery::selectAll(sTableName), source, Ado::adOpenStatic, Ado::adLockOptimistic, -1);
    QList<const Field *> watched;
    for (const QString &column : columns)
        if (const Field *field = std::as_const(rows.fields()).find(column))
            watched.append(field);
    QStringList found;
    for (; !rows.eof() && !watched.isEmpty(); rows.moveNext()) {
        for (qsizetype i = 0; i < watched.size();) {
            if (watched[i]->isNull()) {
                found.append(watched[i]->name());
                watched.removeAt(i);
            } else {
                ++i;
            }
        }
    }
    rows.close();
    return found;
}

} // namespace

TableConverter::TableConverter(Connection &source, StatementTarget &destination, ConversionEvents *events,
                               EventPump &pump, const VbBoolean &endProgress, const SqlDialect &dialect,
                               IndexCatalogue *indexes)
    : m_source(source), m_destination(destination), m_events(events), m_pump(pump),
      m_endProgress(endProgress), m_dialect(dialect), m_indexes(indexes) {}

qint32 TableConverter::percentage(qint32 rowsDone, qint32 rowCount)
{
    if (rowCount <= 0)
        return 0;
    // Halves go to the even neighbour under the default rounding mode.
    const double exact = double(rowsDone) / double(rowCount) * 100.0;
    return qint32(std::min(100.0, std::nearbyint(exact)));
}

TableConversionResult TableConverter::convertTable(const QString &sTableName, const VbBoolean &WithData,
                                                   const VbBoolean &DropTable, const VbBoolean &DumpSQLonly)
{
    TableConversionResult result;
    OneTable table(m_destination, m_events, m_dialect, sTableName, !isTrue(DumpSQLonly), result);

    // The design first, and whether a required field holds Nulls, which
    // takes a pass over the rows of a table that has required fields.
    TableDesign design;
    QStringList columnsHoldingNulls;
    if (m_withDesign) {
        StepRunner designReading;
        if (!designReading.run([&] {
                design = m_design ? m_design->designOf(m_source, sTableName) : DesignCatalogue::read(m_source, sTableName);
            }))
            result.designGaps.append(QStringLiteral("the design could not be read: ")
                                         + designReading.firstFailure());
        // Every column the design would make NOT NULL, whatever its kind:
        // a rule added after the rows were written leaves them as they were.
        QStringList required;
        for (const ColumnDesign &column : std::as_const(design.columns))
            if (column.required || column.autoNumber)
                required.append(column.name);
        StepRunner scanning;
        if (isTrue(WithData) && !required.isEmpty()
            && !scanning.run([&] { columnsHoldingNulls = columnsWithNulls(m_source, sTableName, required); })) {
            result.designGaps.append(QStringLiteral("the rows could not be checked for Nulls in required fields: ")
                                         + scanning.firstFailure());
            columnsHoldingNulls = required;
        }
    }

    // Both reads come first: a table that cannot be read produces nothing,
    // rather than an empty or keyless copy that looks converted.
    Recordset rows;
    QList<TableIndex> indexes;
    StepRunner reading;
    const bool readable = reading.run([&] {
        rows.setCursorLocation(Ado::adUseClient);
        rows.open(SourceQuery::selectAll(sTableName), m_source, Ado::adOpenStatic, Ado::adLockOptimistic, -1);
    }) && reading.run([&] {
        indexes = m_indexes ? m_indexes->indexesOf(m_source, sTableName) : IndexCatalogue::read(m_source, sTableName);
    });
    if (!readable) {
        result.readError = reading.firstFailure();
        // A cursor whose first row failed still tells how many rows its
        // table should have: the report counts them as not read.
        if (rows.isOpen()) {
            result.rowsInSource = rows.recordCount();
            rows.close();
        }
        return result;
    }

    result.rowsInSource = rows.recordCount();
    const Fields &fields = rows.fields();
    if (DestinationNames *names = m_dialect.names())
        names->addColumns(m_dialect, sTableName, fieldNames(fields));
    const QString tableName = table.tableName();
    if (const QString why = m_dialect.nameChange(sTableName); !why.isEmpty())
        result.warnings.append(QStringLiteral("it is named '%1' on the destination: %2")
                                       .arg(m_dialect.destinationName(sTableName), why));
    for (int i = 0; i < fields.count(); ++i) {
        const Field &field = fields.item(i);
        if (const QString why = m_dialect.columnNameChange(sTableName, field.name()); !why.isEmpty())
            result.warnings.append(QStringLiteral("column '%1' is named '%2' on the destination: %3")
                                           .arg(field.name(), m_dialect.columnName(sTableName, field.name()), why));
        if (!field.readerWarning().isEmpty())
            result.warnings.append(QStringLiteral("column '%1' %2").arg(field.name(), field.readerWarning()));
        if (!field.notCarriedOver().isEmpty())
            result.notCarriedOver.append(QStringLiteral("column '%1' %2").arg(field.name(), field.notCarriedOver()));
    }

    QStringList indexedColumns;
    for (const TableIndex &index : std::as_const(indexes))
        indexedColumns << index.columns;
    const QStringList types = m_dialect.columnTypes(fields, indexedColumns);
    QString keyInCreate;
    for (const TableIndex &index : std::as_const(indexes)) {
        if (index.kind == TableIndex::Kind::PrimaryKey && m_dialect.primaryKeyInCreate() && !index.columns.isEmpty())
            keyInCreate = QStringLiteral(" ,  PRIMARY KEY (") + table.columnList(index.columns) + QLatin1Char(')');
    }
    if (m_withDesign && !m_dialect.designWords().constraintsAfterCreate) {
        // The destination takes foreign keys only in the create statement.
        QList<Relationship> relationships;
        StepRunner relationshipReading;
        if (relationshipReading.run([&] { relationships = DesignCatalogue::relationships(m_source); })) {
            QStringList tables = m_tablesOfRun;
            if (tables.isEmpty()) {
                for (const Relationship &relationship : std::as_const(relationships))
                    tables << relationship.referencedTable;
            }
            keyInCreate += RelationshipConverter::createClauses(relationships, sTableName, tables, m_dialect);
        } else {
            result.designGaps.append(QStringLiteral("its relationships could not be read: ")
                                     + relationshipReading.firstFailure());
        }
    }
    const TableDesignWriter designWriter(m_dialect, sTableName, design, fields, indexes, types,
                                         [&](const QString &name) { return table.column(name); }, columnsHoldingNulls);
    // Where the dialect makes a key that is the AutoNumber alone its counter,
    // the column carries the key.
    const SqlDialect::DesignWords &words = m_dialect.designWords();
    int keyCounter = -1;
    if (m_withDesign && !words.keyCounterClause.isEmpty() && designWriter.counterColumn() >= 0
        && m_dialect.primaryKeyInCreate()) {
        const int counter = designWriter.counterColumn();
        for (const TableIndex &index : std::as_const(indexes)) {
            if (index.kind == TableIndex::Kind::PrimaryKey && index.columns.size() == 1
                && index.columns.front().compare(fields.item(counter).name(), Qt::CaseInsensitive) == 0
                && types[counter] == words.keyCounterType)
                keyCounter = counter;
        }
        if (keyCounter >= 0)
            keyInCreate.replace(QStringLiteral(" ,  PRIMARY KEY (") + table.column(fields.item(keyCounter).name())
                                        + QLatin1Char(')'),
                                QString());
    }
    QString create = QStringLiteral("Create table ") + tableName + QLatin1Char('(');
    for (int i = 0; i < fields.count(); ++i) {
        const Field &field = fields.item(i);
        create += QLatin1Char(' ') + table.column(field.name()) + QLatin1Char(' ') + types[i];
        if (i == keyCounter)
            create += words.keyCounterClause;
        create += designWriter.columnClauses(i, isKeyColumn(indexes, field.name()));
        create += i + 1 < fields.count() ? QStringLiteral(" , ") : keyInCreate + QStringLiteral(" ) ");
    }
    create += m_dialect.tableOptions();
    result.designGaps.append(designWriter.gaps());

    // Where the rows keep AutoNumber keys the server would make, they name
    // their columns.
    const QString insertTarget = designWriter.insertTarget(tableName);
    const QString rowPrefix = InsertStatementWriter::insertPrefix(insertTarget);
    if (!isTrue(DropTable) && table.executing()) {
        // The destination's table is kept: its shape decides. Rows go into a
        // table of the same columns by name, never into another shape.
        const QString refusal = keptTableRefusal(m_destination, m_dialect, fields, sTableName, table);
        if (!refusal.isEmpty()) {
            result.destinationRefusal = refusal;
            table.stopExecuting();
        }
        table.nameColumns(rowPrefix, InsertStatementWriter::insertPrefix(tableName, table.columnList(fieldNames(fields))));
    }
    if (isTrue(DropTable)) {
        table.send(QStringLiteral("Drop table if exists ") + tableName + QLatin1Char(';'));
        m_pump.processPendingEvents();
    }
    result.tableCreated = table.send(create) && table.structureExecuted();
    result.tableKept = !table.structureExecuted();
    m_pump.processPendingEvents();

    if (isTrue(WithData) && !(rows.eof() && rows.bof())) {
        const SqlDialect::RowsTransaction &transaction = m_dialect.rowsTransaction();
        const bool inTransaction = !transaction.begin.isEmpty() && table.sendAroundRows(transaction.begin)
                && table.executing();
        const InsertStatementWriter writer(m_dialect);
        const SqlDialect::RowBatching batching = table.rowBatching();
        // Only into the table this run created: a kept one has no counter.
        const QStringList beforeRows = result.tableCreated ? designWriter.beforeRows(tableName) : QStringList();
        for (const QString &statement : beforeRows)
            table.sendAroundRows(statement);
        RowStatementRunner rowRunner(m_destination, result, [&](const QString &sql) { return table.run(sql); },
                                     table.executedRowPrefix(rowPrefix),
                                     table.rowsPerStatement(sTableName), batching);
        const QString copy = m_dialect.copyStatement(tableName);
        // A copy fills the table's columns in their order, which a kept
        // table need not share with the source.
        if (rowRunner.batches() && !copy.isEmpty() && m_destination.acceptsRowCopy() && isTrue(DropTable))
            rowRunner.copyWith(copy, m_dialect.rowCopy().maxRows, m_dialect.rowCopy().maxCharacters);
        // A cancel may come while a batch waits on the server (which stops
        // it for the cancel): its rows then do not go again one by one.
        rowRunner.setCancelCheck([&] {
            m_pump.processPendingEvents();
            return isTrue(m_endProgress);
        });
        if (m_refusedRows)
            rowRunner.setRefusedRowHandler([&](const QString &statement, const QString &reason) {
                m_refusedRows->rowRefused(sTableName, statement, reason);
            });
        const qint32 rowCount = rows.recordCount();
        qint32 rowsDone = 0;
        qint32 lastPercentage = 0;
        StepRunner moving;
        // The text of the row in hand, built only for a listener that reads it.
        struct RowText final : RowStatementSink::Text
        {
            RowText(const InsertStatementWriter &w, const Fields &f, const QString &t) : writer(w), fields(f), target(t) {}
            QString text() const override { return writer.insertText(fields, target); }
            const InsertStatementWriter &writer;
            const Fields &fields;
            const QString &target;
        } const rowText(writer, fields, insertTarget);
        while (!rows.eof() && !isTrue(m_endProgress) && result.connectionLost.isEmpty()) {
            ++result.rowsRead;
            QString problem;
            // Rows that go to no server are written as UTF-8 straight away:
            // the script is all that reads them.
            const bool unsent = m_rowSink && !table.executing();
            QString insert;
            QByteArrayView insertUtf8;
            if (unsent)
                insertUtf8 = writer.insertUtf8(fields, insertTarget, &problem);
            else
                insert = writer.GetInsertSQL(fields, insertTarget, &problem);
            if (!problem.isEmpty()) {
                if (result.unwritableValues++ == 0)
                    result.firstUnwritableValue = QStringLiteral("row %1, %2").arg(result.rowsRead).arg(problem);
            }
            // A row the destination cannot hold as it is goes neither to the
            // server nor into the script: it is refused, with why.
            if (!problem.isEmpty())
                rowRunner.refuse(unsent ? rowText.text() : insert, problem);
            else if (unsent)
                table.sendUnsentRow(*m_rowSink, insertUtf8, rowText, rowRunner);
            else
                table.sendRow(insert, rowRunner);
            ++rowsDone;
            const qint32 now = percentage(rowsDone, rowCount);
            if (now != lastPercentage) {
                lastPercentage = now;
                table.progress(now);
            }
            const bool moved = moving.run([&] { rows.moveNext(); });
            m_pump.processPendingEvents();
            if (!moved) {
                // The cursor cannot be trusted past a row it failed to read.
                result.readError = QStringLiteral("row %1 could not be read: %2")
                                           .arg(result.rowsRead + 1)
                                           .arg(moving.firstFailure());
                break;
            }
        }
        const bool rowsLeft = !rows.eof();
        // Rows still kept for their batch land before the key and indexes,
        // also when the copy was cancelled or stopped at an unreadable row.
        rowRunner.finish();
        // Rows read but not on the server count too: a cancel may stop
        // the statements that carry them.
        result.rowsCut = isTrue(m_endProgress) && (rowsLeft || result.rowsWritten < result.rowsRead);
        if (!transaction.commit.isEmpty() && !table.sendAroundRows(transaction.commit) && inTransaction
            && result.connectionLost.isEmpty()) {
            // The transaction that held the rows did not commit (a full disk,
            // or the server rolled it back on its own): none of the rows it
            // took is there.
            result.rowsLost += result.rowsWritten;
            result.rowsWritten = 0;
            if (!transaction.rollback.isEmpty())
                m_destination.execute(transaction.rollback);
        }
        Q_ASSERT(result.rowsAccountedFor() == result.rowsRead);
        for (const QString &statement : result.tableCreated ? designWriter.afterRows(tableName) : QStringList())
            table.sendAroundRows(statement);
        result.warnings.append(writer.roundingWarnings());
        // The count is the source's own note, which Access does not always
        // keep up to date: every live row was copied whatever it says. Fewer
        // rows than it counts may be rows lost to damage, so the table fails.
        if (!isTrue(m_endProgress) && result.readError.isEmpty() && result.rowsRead != rowCount) {
            if (result.rowsRead > rowCount)
                result.warnings.append(QStringLiteral("its definition counts %1 rows, but it holds %2, all of them copied")
                                               .arg(rowCount)
                                               .arg(result.rowsRead));
            else
                result.notCarriedOver.append(QStringLiteral("its definition counts %1 rows, but only %2 could be read")
                                                     .arg(rowCount)
                                                     .arg(result.rowsRead));
        }
    } else if (isTrue(WithData) && rows.recordCount() > 0) {
        // No row at all where the source counts some: as lost as any other.
        result.notCarriedOver.append(QStringLiteral("its definition counts %1 rows, but only 0 could be read")
                                             .arg(rows.recordCount()));
    }

    bool filteredIndexSettingSent = false;
    for (const TableIndex::Kind kind :
         {TableIndex::Kind::PrimaryKey, TableIndex::Kind::Unique, TableIndex::Kind::Plain}) {
        for (const TableIndex &index : indexes) {
            if (index.kind != kind)
                continue;
            const QString refusal = index.columns.isEmpty()
                    ? QStringLiteral("the source does not tell which columns it covers")
                    : unindexableColumn(fields, types, index, m_dialect);
            if (!refusal.isEmpty()) {
                result.notCarriedOver.append(
                        QStringLiteral("%1 '%2' not created: %3")
                                .arg(kind == TableIndex::Kind::PrimaryKey ? QStringLiteral("primary key")
                                                                          : QStringLiteral("index"),
                                     index.name, refusal));
                continue;
            }
            const QString columns = table.columnList(index.columns);
            if (kind == TableIndex::Kind::PrimaryKey) {
                // A key is the same key in either order, and PostgreSQL's
                // takes none: its order is named, not written.
                for (qsizetype c = 0; c < index.columns.size(); ++c)
                    if (index.isDescending(c))
                        result.designGaps.append(QStringLiteral("the descending order of column '%1' in primary key '%2'")
                                                         .arg(index.columns[c], index.name));
                const QString wide = wideKey(fields, types, index, m_dialect);
                if (!wide.isEmpty())
                    result.warnings.append(wide);
                if (m_dialect.primaryKeyInCreate())
                    continue;
                table.send(QStringLiteral("ALTER TABLE ") + tableName + QStringLiteral(" ADD PRIMARY KEY (") + columns
                           + QLatin1Char(')'));
                continue;
            }
            const QString composed = m_dialect.composedIndexName(m_dialect.destinationName(sTableName), index.name);
            if (const QString fitted = m_dialect.fittedName(composed); fitted != composed)
                result.warnings.append(QStringLiteral("index '%1' is named '%2' on the destination")
                                               .arg(index.name, fitted));
            QString statement = (kind == TableIndex::Kind::Unique ? QStringLiteral("CREATE UNIQUE INDEX ")
                                                                  : QStringLiteral("CREATE INDEX "))
                    + m_dialect.indexName(m_dialect.destinationName(sTableName), index.name) + QStringLiteral(" ON ") + tableName + QLatin1Char('(')
                    + IndexColumns::list(index, [&](const QString &column) { return table.column(column); })
                    + QLatin1Char(')');
            if (kind == TableIndex::Kind::Unique && m_dialect.uniqueIndexesNeedNullFilter()) {
                QStringList filters;
                for (const QString &column : index.columns) {
                    if (isNullableColumn(fields, indexes, column))
                        filters.append(table.column(column) + QStringLiteral(" IS NOT NULL"));
                }
                if (!filters.isEmpty()) {
                    statement += QStringLiteral(" WHERE ") + filters.join(QStringLiteral(" AND "));
                    if (!filteredIndexSettingSent && !m_dialect.filteredIndexSetting().isEmpty())
                        table.send(m_dialect.filteredIndexSetting());
                    filteredIndexSettingSent = true;
                }
            }
            table.send(statement);
        }
    }

    // Only on a table this run created: constraints must not land on a
    // table of the destination's own.
    if (result.tableCreated) {
        for (const TableDesignWriter::Step &step : designWriter.afterKeys(tableName)) {
            if (const std::optional<QString> refusal = table.sendDesign(step.sql))
                result.designGaps.append(QStringLiteral("%1 refused by the server: %2").arg(step.what, *refusal));
        }
    }

    if (!m_dialect.flushStatement().isEmpty() && !isTrue(DumpSQLonly)) {
        // The flush changes no data: its refusal is noted, not counted.
        ++result.statementsExecuted;
        result.flushRefused = m_destination.execute(m_dialect.flushStatement()).has_value();
    }

    rows.close();
    return result;
}
