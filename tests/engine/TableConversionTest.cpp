// The conversion of whole tables through the converter, over in-memory source
// and destination databases: which statements are executed and which
// reported, in what order, the progress values, cancelling, refusals, read
// failures, names and streaming.
#include "connectivity/access/Connection.h"
#include "connectivity/access/DbError.h"
#include "converter/Converter.h"
#include "engine/core/ConversionEvents.h"
#include "engine/core/EventPump.h"
#include "converter/MessagePresenter.h"
#include "memory/MemoryDatabase.h"

#include "QtPrinters.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using namespace Ado;

// Everything the converter does, in the order it does it: statements the
// destination receives, statements reported, progress values and the points
// where pending events are processed.
class Recorder : public ConversionEvents, public EventPump, public MessagePresenter
{
public:
    // Entries of each kind share this one list, so a test can compare the order of executions,
    // reports, progress values and pumps against each other. An entry starts with its kind and a
    // blank, which withPrefix relies on. The "executed " entries are not written by this class but
    // by the refusal hook that the fixture installs in the destination.
    QStringList timeline;
    std::function<void()> onPump;
    // Called from ExecuteInfo for each reported statement if a test has set it. It may set the
    // converter's cancel flag or throw, to act at an exact point of the copy.
    std::function<void(const QString &)> onReport;

    void Progress(qint32 &ProgressStatus) override { timeline << QStringLiteral("progress %1").arg(ProgressStatus); }
    void ExecuteInfo(QString &StrSQL) override
    {
        // The entry is stored before the callback runs, so a callback that throws still leaves its
        // statement in the timeline. The test of the failing handler counts five reports on that
        // ground.
        timeline << QStringLiteral("reported ") + StrSQL;
        if (onReport)
            onReport(StrSQL);
    }
    void processPendingEvents() override
    {
        timeline << QStringLiteral("pump");
        if (onPump)
            onPump();
    }
    // Messages go into the same timeline, so one that a test does not expect breaks the comparison
    // of the whole timeline and the check that it stayed empty.
    void critical(const QString &text) override { timeline << QStringLiteral("critical ") + text; }

    // Gives the rest of each matching entry in timeline order, so "progress 50" asked for with
    // "progress " becomes "50". The blank has to be part of the prefix: without it the number
    // would keep a leading blank and the statements would no longer equal the expected texts.
    QStringList withPrefix(const QString &prefix) const
    {
        QStringList found;
        for (const QString &entry : timeline) {
            if (entry.startsWith(prefix))
                found << entry.mid(prefix.size());
        }
        return found;
    }
    QStringList reported() const { return withPrefix(QStringLiteral("reported ")); }
    QStringList executed() const { return withPrefix(QStringLiteral("executed ")); }
    QList<int> progress() const
    {
        QList<int> values;
        for (const QString &value : withPrefix(QStringLiteral("progress ")))
            values << value.toInt();
        return values;
    }
};

// Columns are nullable unless the fourth argument says otherwise. A nullable column can still come
// out as NOT NULL: the ID of Customers is declared with the default here, and its create statement
// is expected to say NOT NULL because the primary key covers it.
ColumnInfo column(const QString &name, int type, int size = 0, bool nullable = true)
{
    ColumnInfo info{name, type, size, 0, 0};
    info.isNullable = nullable;
    return info;
}

// Rows given here are fixed values. Tests that need many rows leave them out and set rowGenerator
// and generatedRowCount on the returned table before they append it to the source.
MemoryTable tableOf(const QString &name, const QList<ColumnInfo> &columns, const QList<QVariantList> &rows = {})
{
    MemoryTable table;
    table.name = name;
    table.columns = columns;
    table.rows = rows;
    return table;
}

// The time is fixed in UTC, so the literals a test expects do not depend on the time zone of the
// machine: 14:30 given here has to be 14:30:00 in the insert statement.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

// Runs each test once per destination dialect, with a converter between two in-memory databases.
// Tests fill the source and set refuse or the recorder's callbacks first, then call convert and
// compare the result with the recorder's timeline.
class TableConversion : public testing::TestWithParam<DestinationKind>
{
protected:
    void SetUp() override
    {
        source = std::make_shared<MemoryDatabase>();
        destination = std::make_shared<MemoryDatabase>();
        // The destination asks this hook about each statement. The statement is recorded before
        // refuse is asked, so refused ones appear as executed too. An empty optional accepts the
        // statement, a text refuses it with that message. The hook reads refuse at the time of the
        // call, which lets a test set it after SetUp.
        destination->refusal = [this](const QString &sql) -> std::optional<QString> {
            recorder.timeline << QStringLiteral("executed ") + sql;
            if (refuse)
                return refuse(sql);
            return std::nullopt;
        };
        // The connection strings below find the databases by these names, so both have to be
        // published before the connections are opened.
        MemoryDatabase::publish(QStringLiteral("engine-source"), source);
        MemoryDatabase::publish(QStringLiteral("engine-destination"), destination);
        conv.setEventListener(&recorder);
        conv.setDestinationKind(GetParam());
        conv.SourceDB()->open(QStringLiteral("Provider=Tabvault.Memory;Data Source=engine-source"));
        conv.DestinationDB()->open(QStringLiteral("Provider=Tabvault.Memory;Data Source=engine-destination"));
    }
    // The names are the same for each test of the fixture, so they are withdrawn here to keep the
    // databases of one test from being found by the next.
    void TearDown() override
    {
        MemoryDatabase::withdraw(QStringLiteral("engine-source"));
        MemoryDatabase::withdraw(QStringLiteral("engine-destination"));
    }

    bool mySql() const { return GetParam() == DestinationKind::MySql; }
    // The dialect's text of a statement where the two differ.
    QString pick(const char *mySqlText, const char *sqlServerText) const
    {
        // Both texts are handed in and the test parameter picks one, so an expectation keeps the
        // two dialects side by side.
        return QString::fromUtf8(mySql() ? mySqlText : sqlServerText);
    }

    void addCustomers()
    {
        // Row 1 carries an apostrophe and a time of day, row 2 has Null in both nullable columns
        // that the key does not cover. With the key, a full conversion reports five statements:
        // drop, create, two inserts and the key.
        source->tables.append(tableOf(QStringLiteral("Customers"),
                                          {column(QStringLiteral("ID"), adInteger, 4),
                                           column(QStringLiteral("Name"), adVarWChar, 50),
                                           column(QStringLiteral("Joined"), adDate, 8)},
                                          {{1, QStringLiteral("O'Brien"), utc(2009, 3, 5, 14, 30)},
                                           {2, QVariant(), QVariant()}}));
        // One row of the index catalogue stands for one column of an index: table, index name,
        // whether it is the primary key, whether it is unique, and the column. An index over two
        // columns takes two rows with the same name.
        source->indexRows.append({QStringLiteral("Customers"), QStringLiteral("PrimaryKey"), true, true,
                                  QStringLiteral("ID")});
    }

    // A table of one integer column ID and n rows 1..n.
    void addNumbers(const QString &name, qint64 n)
    {
        MemoryTable table = tableOf(name, {column(QStringLiteral("ID"), adInteger, 4)});
        // The generator gets a row number that starts at 0, so the first call gives ID 1. With n =
        // 0 it has no row to make and the table is empty.
        table.rowGenerator = [](qint64 i) { return QVariantList{qint32(i + 1)}; };
        table.generatedRowCount = n;
        source->tables.append(table);
    }

    // The defaults are a full conversion: rows copied, an existing table dropped first, and
    // statements executed instead of only reported.
    TableConversionResult convert(const QString &name, VbBoolean withData = VbTrue, VbBoolean dropTable = VbTrue,
                                  VbBoolean dumpOnly = VbFalse)
    {
        return conv.convertTable(name, withData, dropTable, dumpOnly);
    }

    // Keeps nothing of what it is told. The streaming test uses it in place of the recorder, whose
    // timeline would grow by several entries for each of its 200000 rows.
    struct Silent : MessagePresenter, EventPump
    {
        void critical(const QString &) override {}
        void processPendingEvents() override {}
    };

    // These pointers share the published objects, so tables and index rows that a test adds after
    // SetUp are seen by the connections that are already open.
    std::shared_ptr<MemoryDatabase> source;
    std::shared_ptr<MemoryDatabase> destination;
    std::function<std::optional<QString>(const QString &)> refuse;
    Recorder recorder;
    // Declared after the recorder because members are built in the order of their declaration and
    // destroyed in reverse: the recorder has to exist before it is handed over, and it outlives
    // the converter.
    Converter conv{recorder, recorder};
};

INSTANTIATE_TEST_SUITE_P(Dialects, TableConversion,
                         testing::Values(DestinationKind::MySql, DestinationKind::SqlServer),
                         [](const testing::TestParamInfo<DestinationKind> &info) {
                             // The text becomes part of the test's name, where GoogleTest takes no
                             // blanks or punctuation.
                             return std::string(info.param == DestinationKind::MySql ? "MySql" : "SqlServer");
                         });

// A source that gives fewer rows than its count promises has lost rows: the
// table fails, also when it gives none at all, and its verification holds
// the source to its count, not only to what the read gave.
TEST_P(TableConversion, fewerRowsThanTheSourcePromisesFailTheTableAndItsVerification)
{
    // In the second case the read gives no row at all. It looks just like an empty table, and the
    // promised 6 rows are the one thing that tells the two apart.
    const struct
    {
        const char *name;
        qint64 promised;
        QList<QVariantList> rows;
        const char *loss;
    } cases[] = {
            {"Some", 5, {{1}, {2}, {3}}, "its definition counts 5 rows, but only 3 could be read"},
            {"None", 6, {}, "its definition counts 6 rows, but only 0 could be read"},
    };
    for (const auto &c : cases) {
        // Both cases run through the same expectations, so a failure message needs the name of the
        // case to show which one it belongs to.
        SCOPED_TRACE(c.name);
        MemoryTable table = tableOf(QLatin1String(c.name), {column(QStringLiteral("ID"), adInteger, 4)}, c.rows);
        // The promise is set apart from the rows that the table holds. In the first case the table
        // promises 5 and holds 3, so rowsInSource has to be 5 while rowsRead is 3.
        table.promisedRows = c.promised;
        source->tables.append(table);
        const TableConversionResult result = convert(QLatin1String(c.name));
        EXPECT_TRUE(result.failed());
        EXPECT_EQ(result.rowsInSource, c.promised);
        EXPECT_EQ(result.rowsRead, c.rows.size());
        EXPECT_TRUE(result.notCarriedOver.contains(QLatin1String(c.loss))) << result.notCarriedOver.join(QLatin1Char('|')).toStdString();
        // Verification reads the source a second time and has to arrive at the same loss by
        // itself. It reports the table as Unreadable, since rows that cannot be read cannot be
        // compared.
        const TableVerification verification = conv.VerifyTable(QLatin1String(c.name));
        EXPECT_EQ(verification.state, TableVerification::State::Unreadable);
        EXPECT_EQ(verification.error, QStringLiteral("the source table's definition counts %1 rows, but only %2 could be "
                                                     "read again")
                                              .arg(c.promised)
                                              .arg(c.rows.size()));
    }
}

TEST_P(TableConversion, customersGiveEveryStatementInItsOrder)
{
    addCustomers();
    const TableConversionResult result = convert(QStringLiteral("Customers"));

    const QString drop = QStringLiteral("Drop table if exists customers;");
    // The blanks in these texts count, as statements are compared whole. The MySQL text ends with
    // the character set, the SQL Server one with a blank. The types differ as well: varchar
    // against nvarchar, datetime(3) against datetime2(3).
    const QString create = pick("Create table customers( id int NOT NULL ,  name varchar(50) ,  joined datetime(3) ) CHARACTER SET utf8mb4",
                                "Create table customers( id int NOT NULL ,  name nvarchar(50) ,  joined datetime2(3) ) ");
    // The apostrophe is doubled in both dialects. SQL Server marks the text with N but not the
    // date, and the integer is quoted like the other values.
    const QString first = pick("Insert into customers values('1','O''Brien','2009-03-05 14:30:00');",
                               "Insert into customers values('1',N'O''Brien','2009-03-05 14:30:00');");
    const QString second = QStringLiteral("Insert into customers values('2',NULL,NULL);");
    const QString key = QStringLiteral("ALTER TABLE customers ADD PRIMARY KEY (id)");
    // Each statement is executed before it is reported. A row adds its progress value between its
    // report and the pump, so a display is up to date when events are processed: 1 of 2 rows gives
    // 50, 2 of 2 gives 100. The key has neither a progress value nor a pump after it.
    QStringList expected{QStringLiteral("executed ") + drop, QStringLiteral("reported ") + drop, QStringLiteral("pump"),
                         QStringLiteral("executed ") + create, QStringLiteral("reported ") + create, QStringLiteral("pump"),
                         QStringLiteral("executed ") + first, QStringLiteral("reported ") + first,
                         QStringLiteral("progress 50"), QStringLiteral("pump"),
                         QStringLiteral("executed ") + second, QStringLiteral("reported ") + second,
                         QStringLiteral("progress 100"), QStringLiteral("pump"),
                         QStringLiteral("executed ") + key, QStringLiteral("reported ") + key};
    // The flush belongs to MySQL and has no "reported" entry beside it. Nothing follows it, so it
    // closes the timeline.
    if (mySql())
        expected << QStringLiteral("executed FLUSH TABLES");
    EXPECT_EQ(recorder.timeline, expected);

    EXPECT_FALSE(result.failed());
    EXPECT_EQ(result.rowsRead, 2);
    EXPECT_EQ(result.rowsWritten, 2);
    // Drop, create, two inserts and the key make 5. On MySQL the flush is counted too, although it
    // is not reported, which makes 6.
    EXPECT_EQ(result.statementsExecuted, mySql() ? 6 : 5);
    EXPECT_EQ(result.statementsRefused, 0);
}

// Converts the same table twice, first executing and then as a dump, and holds the reports of the
// second run to those of the first. The expected texts are thus taken from the converter itself
// and need no copy per dialect here.
TEST_P(TableConversion, dumpOnlyExecutesNothingAndReportsTheSameStatements)
{
    addCustomers();
    convert(QStringLiteral("Customers"));
    const QStringList reportedWhenExecuting = recorder.reported();
    // Both records have to be emptied between the runs. Otherwise the statements of the first run
    // would be taken for output of the dump.
    recorder.timeline.clear();
    destination->executed.clear();

    const TableConversionResult result = convert(QStringLiteral("Customers"), VbTrue, VbTrue, VbTrue);
    EXPECT_TRUE(destination->executed.isEmpty());
    EXPECT_EQ(recorder.reported(), reportedWhenExecuting);
    EXPECT_EQ(recorder.reported().size(), 5);
    EXPECT_EQ(recorder.progress(), (QList<int>{50, 100}));
    EXPECT_EQ(result.statementsExecuted, 0);
    // In a dump a row counts as written once its statement is reported, so this is 2 while the
    // number of executed statements stays 0.
    EXPECT_EQ(result.rowsWritten, 2);
    EXPECT_FALSE(result.failed());
}

TEST_P(TableConversion, withoutDropTableTheCreateStatementComesFirst)
{
    addCustomers();
    convert(QStringLiteral("Customers"), VbTrue, VbFalse);
    // Stops the test here if nothing was reported, because first() on an empty list is not
    // allowed.
    ASSERT_FALSE(recorder.reported().isEmpty());
    EXPECT_TRUE(recorder.reported().first().startsWith(QLatin1String("Create table customers(")));
    for (const QString &sql : recorder.executed())
        EXPECT_FALSE(sql.startsWith(QLatin1String("Drop"))) << sql.toStdString();
}

TEST_P(TableConversion, withoutDataNoInsertNoProgressButKeyAndFlush)
{
    addCustomers();
    const TableConversionResult result = convert(QStringLiteral("Customers"), VbFalse);
    for (const QString &sql : recorder.reported())
        EXPECT_FALSE(sql.startsWith(QLatin1String("Insert"))) << sql.toStdString();
    EXPECT_TRUE(recorder.progress().isEmpty());
    // Leaving the data out skips the rows alone: the key is still created, and the flush still
    // follows on MySQL.
    EXPECT_EQ(recorder.reported().last(), QStringLiteral("ALTER TABLE customers ADD PRIMARY KEY (id)"));
    EXPECT_EQ(recorder.executed().contains(QStringLiteral("FLUSH TABLES")), mySql());
    EXPECT_EQ(result.rowsRead, 0);
}

TEST_P(TableConversion, theFlushIsNeverReported)
{
    addCustomers();
    convert(QStringLiteral("Customers"));
    // Looks at the reports alone. That MySQL does execute the flush is shown by the tests that
    // look at executed().
    EXPECT_FALSE(recorder.reported().contains(QStringLiteral("FLUSH TABLES")));
}

TEST_P(TableConversion, emptyTableGivesNoInsertAndNoProgress)
{
    addNumbers(QStringLiteral("NoRows"), 0);
    const TableConversionResult result = convert(QStringLiteral("NoRows"));
    // The list is compared whole, so it also shows that no key is made for a table without index
    // rows. With 0 rows there is no percentage to work out, and no progress value may appear.
    EXPECT_EQ(recorder.reported(),
              (QStringList{QStringLiteral("Drop table if exists norows;"), pick("Create table norows( id int ) CHARACTER SET utf8mb4", "Create table norows( id int ) ")}));
    EXPECT_TRUE(recorder.progress().isEmpty());
    EXPECT_FALSE(result.failed());
}

// A number of rows and the progress values that copying them has to raise, in order and without
// repeats.
struct ProgressCase
{
    qint64 rows;
    QList<int> expected;
};

QList<int> oneToHundred()
{
    QList<int> values;
    for (int i = 1; i <= 100; ++i)
        values << i;
    return values;
}

class ProgressValues : public testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressValues, eachRoundedPercentageIsRaisedOnce)
{
    auto source = std::make_shared<MemoryDatabase>();
    MemoryTable table = tableOf(QStringLiteral("T"), {column(QStringLiteral("ID"), adInteger, 4)});
    // The IDs start at 0 here and play no part: this test looks at the number of rows and at the
    // position of the inserts, not at the values.
    table.rowGenerator = [](qint64 i) { return QVariantList{qint32(i)}; };
    table.generatedRowCount = GetParam().rows;
    source->tables.append(table);
    MemoryDatabase::publish(QStringLiteral("engine-progress"), source);
    Recorder recorder;
    Converter conv(recorder, recorder);
    conv.setEventListener(&recorder);
    conv.SourceDB()->open(QStringLiteral("Provider=Tabvault.Memory;Data Source=engine-progress"));
    // Runs as a dump because this converter has no destination opened. Progress is raised in a
    // dump as well.
    conv.convertTable(QStringLiteral("T"), VbTrue, VbTrue, VbTrue);
    MemoryDatabase::withdraw(QStringLiteral("engine-progress"));

    EXPECT_EQ(recorder.progress(), GetParam().expected);
    // No value is raised before the row that reaches it: with 300 rows the
    // first row rounds to 0, so the first value follows the second insert.
    const qsizetype firstProgress = recorder.timeline.indexOf(QStringLiteral("progress %1").arg(GetParam().expected.first()));
    // Counts the inserts reported up to the first progress value. With 1 or 8 rows the first row
    // already reaches a value above 0 (100 and 12), so one insert comes before it.
    int insertsBefore = 0;
    for (qsizetype i = 0; i < firstProgress; ++i)
        insertsBefore += recorder.timeline[i].startsWith(QLatin1String("reported Insert")) ? 1 : 0;
    EXPECT_EQ(insertsBefore, GetParam().rows == 300 ? 2 : 1);
}

// The 8 rows show how halves are rounded, to the even neighbour: 12.5 gives 12, 37.5 gives 38,
// 62.5 gives 62 and 87.5 gives 88. With 300 rows several rows share a value: row 1 is 0.33 and
// rounds to 0, rows 2 to 4 (0.67, 1 and 1.33) round to 1, and row 5 (1.67) is the first to give 2.
// Each value from 1 to 100 may be raised once.
INSTANTIATE_TEST_SUITE_P(RowCounts, ProgressValues,
                         testing::Values(ProgressCase{1, {100}},
                                         ProgressCase{8, {12, 25, 38, 50, 62, 75, 88, 100}},
                                         ProgressCase{300, oneToHundred()}),
                         [](const testing::TestParamInfo<ProgressCase> &info) {
                             return "rows" + std::to_string(info.param.rows);
                         });

TEST_P(TableConversion, cancelEndsTheCopyAfterTheCurrentRowAndFinishesTheTable)
{
    addNumbers(QStringLiteral("T"), 8);
    source->indexRows.append({QStringLiteral("T"), QStringLiteral("PrimaryKey"), true, true, QStringLiteral("ID")});
    int inserts = 0;
    recorder.onReport = [&](const QString &sql) {
        // The order of the two conditions matters: the counter goes up for inserts alone, so drop
        // and create do not move the point of the cancel.
        if (sql.startsWith(QLatin1String("Insert")) && ++inserts == 3)
            conv.EndProgress = VbTrue;   // as a Cancel pressed while row 3 is written
    };
    const TableConversionResult result = convert(QStringLiteral("T"));

    // The flag is set while row 3 is being reported, before its progress value. The row is still
    // finished: 3 of 8 is 37.5, which rounds to 38, and no fourth row is read.
    EXPECT_EQ(recorder.progress(), (QList<int>{12, 25, 38}));
    EXPECT_EQ(result.rowsRead, 3);
    EXPECT_EQ(recorder.reported().last(), QStringLiteral("ALTER TABLE t ADD PRIMARY KEY (id)"));
    // The key is created over the rows copied so far and the flush still follows on MySQL. SQL
    // Server has no flush, so the key is its last statement. A cancelled table is not a failed
    // one.
    EXPECT_EQ(recorder.executed().last(), pick("FLUSH TABLES", "ALTER TABLE t ADD PRIMARY KEY (id)"));
    EXPECT_FALSE(result.failed());
}

// An index keeps a descending column's order; a key, the same key either
// way (and taking no order on PostgreSQL), names it as not carried over.
TEST_P(TableConversion, descendingColumnsKeepTheirOrderInIndexes)
{
    addNumbers(QStringLiteral("T"), 2);
    // Both indexes cover the same column in descending order. The only differences that matter are
    // the name and the primary flag, so the different outcome comes from being a key or an index.
    MemoryIndexRow key{QStringLiteral("T"), QStringLiteral("PrimaryKey"), true, true, QStringLiteral("ID")};
    key.descending = true;
    MemoryIndexRow index{QStringLiteral("T"), QStringLiteral("Newest"), false, true, QStringLiteral("ID")};
    index.descending = true;
    source->indexRows = {key, index};
    const TableConversionResult result = convert(QStringLiteral("T"));
    EXPECT_FALSE(result.failed());
    EXPECT_EQ(recorder.reported().filter(QStringLiteral("ADD PRIMARY KEY")), QStringList{"ALTER TABLE t ADD PRIMARY KEY (id)"});
    EXPECT_EQ(recorder.reported().filter(QStringLiteral("INDEX")).size(), 1);
    // The match at the end of the text also shows that SQL Server adds no WHERE clause to this
    // unique index: the primary key covers ID, so there are no Nulls to leave out.
    EXPECT_TRUE(recorder.reported().filter(QStringLiteral("INDEX")).value(0).endsWith(QLatin1String(" ON t(id DESC)")))
            << recorder.reported().join(QLatin1Char('\n')).toStdString();
    // The lost order is listed among the design gaps and does not fail the table, unlike an index
    // that could not be created at all.
    EXPECT_EQ(result.designGaps, QStringList{"the descending order of column 'ID' in primary key 'PrimaryKey'"});
}

TEST_P(TableConversion, refusedStatementsAreCountedAndStillReported)
{
    addCustomers();
    // Refuses one of the two rows and the key, so that a row and a statement that is not a row are
    // both among the refusals.
    refuse = [](const QString &sql) -> std::optional<QString> {
        if (sql.startsWith(QLatin1String("Insert into customers values('2'")))
            return QStringLiteral("Duplicate entry '2' for key 'PRIMARY'");
        if (sql.startsWith(QLatin1String("ALTER TABLE")))
            return QStringLiteral("Multiple primary key defined");
        return std::nullopt;
    };
    const TableConversionResult result = convert(QStringLiteral("Customers"));
    EXPECT_TRUE(result.failed());
    // Both refusals are counted, but only the one of the row lowers rowsWritten: 2 rows read, 1
    // written. The description kept is that of the first refusal, which the later one of the key
    // does not replace.
    EXPECT_EQ(result.statementsRefused, 2);
    EXPECT_EQ(result.rowsRead, 2);
    EXPECT_EQ(result.rowsWritten, 1);
    EXPECT_EQ(result.firstRefusal, QStringLiteral("Duplicate entry '2' for key 'PRIMARY'"));
    // All five statements are reported, the two refused ones included.
    EXPECT_EQ(recorder.reported().size(), 5);
}

TEST_P(TableConversion, aRefusedFlushDoesNotFailTheTable)
{
    addCustomers();
    refuse = [](const QString &sql) -> std::optional<QString> {
        // The flush is the one statement refused. SQL Server is never sent it, so flushRefused has
        // to stay false there, and for MySQL the refusal is noted without failing the table.
        if (sql == QLatin1String("FLUSH TABLES"))
            return QStringLiteral("Access denied; you need the RELOAD privilege");
        return std::nullopt;
    };
    const TableConversionResult result = convert(QStringLiteral("Customers"));
    EXPECT_FALSE(result.failed());
    EXPECT_EQ(result.flushRefused, mySql());
}

TEST_P(TableConversion, unknownTypeBecomesText)
{
    // Both types become text of 255 characters, whatever size the source gives (16 here). Rows and
    // drop are switched off, so the create statement is the one report.
    source->tables.append(tableOf(QStringLiteral("T"),
                                      {column(QStringLiteral("G"), adGUID, 16), column(QStringLiteral("V"), 12, 16)},
                                      {}));
    convert(QStringLiteral("T"), VbFalse, VbFalse);
    EXPECT_EQ(recorder.reported(), QStringList{pick("Create table t( g varchar(255) ,  v varchar(255) ) CHARACTER SET utf8mb4",
                                                    "Create table t( g nvarchar(255) ,  v nvarchar(255) ) ")});
}

TEST_P(TableConversion, namesThatAreNotPlainOrReservedAreQuotedEverywhere)
{
    // Each name needs quoting for a reason of its own: a blank in the table and the key column, a
    // reserved word as column and index name, and a closing bracket, which SQL Server has to
    // double inside its own brackets.
    source->tables.append(tableOf(QStringLiteral("Order Details"),
                                      {column(QStringLiteral("Order ID"), adInteger, 4),
                                       column(QStringLiteral("Order"), adInteger, 4),
                                       column(QStringLiteral("Unit]Price"), adCurrency, 8)},
                                      {{10248, 1, QStringLiteral("14.0000")}}));
    source->indexRows.append({QStringLiteral("Order Details"), QStringLiteral("PrimaryKey"), true, true,
                              QStringLiteral("Order ID")});
    source->indexRows.append({QStringLiteral("Order Details"), QStringLiteral("Order"), false, true,
                              QStringLiteral("Order")});
    const TableConversionResult result = convert(QStringLiteral("Order Details"));
    EXPECT_FALSE(result.failed()) << result.readError.toStdString();
    // Table and column names are written in lower case, while the index name keeps its case. On
    // SQL Server the unique index leaves out Nulls because its column is nullable and outside the
    // key, and the setting it needs is reported just before it.
    EXPECT_EQ(recorder.reported(),
              (mySql() ? QStringList{QStringLiteral("Drop table if exists `order details`;"),
                                    QStringLiteral("Create table `order details`( `order id` int NOT NULL ,  `order` int ,  `unit]price` decimal(19,4) ) CHARACTER SET utf8mb4"),
                                    QStringLiteral("Insert into `order details` values('10248','1','14.0000');"),
                                    QStringLiteral("ALTER TABLE `order details` ADD PRIMARY KEY (`order id`)"),
                                    QStringLiteral("CREATE UNIQUE INDEX `Order` ON `order details`(`order`)")}
                      : QStringList{QStringLiteral("Drop table if exists [order details];"),
                                    QStringLiteral("Create table [order details]( [order id] int NOT NULL ,  [order] int ,  [unit]]price] decimal(19,4) ) "),
                                    QStringLiteral("Insert into [order details] values('10248','1','14.0000');"),
                                    QStringLiteral("ALTER TABLE [order details] ADD PRIMARY KEY ([order id])"),
                                    QStringLiteral("SET QUOTED_IDENTIFIER ON;"),
                                    QStringLiteral("CREATE UNIQUE INDEX [Order] ON [order details]([order]) WHERE [order] IS NOT NULL")}));
}

// Names that would meet on the destination without regard to case: the
// first keeps its name, the later one takes the suffix of its own source
// name, in every statement of its table and in its key, and the log names
// the change.
TEST_P(TableConversion, namesThatMeetWithoutRegardToCaseGetNamesOfTheirOwnInEveryStatement)
{
    // Works out the expected suffix independently of the converter: an underscore and the first 8
    // hexadecimal digits of the SHA-256 of the source name in UTF-8. The name is hashed in its
    // original case, since in lower case the names that meet would all give the same suffix.
    const auto suffix = [](const QString &name) {
        return QLatin1Char('_')
                + QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    };
    source->tables.append(tableOf(QStringLiteral("Sales"), {column(QStringLiteral("ID"), adInteger, 4)}, {{1}}));
    // The table has a clash of its own between two columns, beside the one between the tables, so
    // one conversion covers both.
    source->tables.append(tableOf(QStringLiteral("SALES"),
                                  {column(QStringLiteral("Code"), adInteger, 4), column(QStringLiteral("CODE"), adInteger, 4)},
                                  {{1, 2}, {3, 4}}));
    source->indexRows.append({QStringLiteral("SALES"), QStringLiteral("PrimaryKey"), true, true, QStringLiteral("CODE")});
    // Called once both tables are in the source and before either is converted, as a clash can be
    // seen only when all the names are known.
    conv.prepareDestinationNames();
    convert(QStringLiteral("Sales"));
    // Drops the statements of the first table, so that the positions checked below count from the
    // drop of the second.
    recorder.timeline.clear();
    const TableConversionResult result = convert(QStringLiteral("SALES"));
    EXPECT_FALSE(result.failed());
    const QString table = QStringLiteral("sales") + suffix(QStringLiteral("SALES"));
    const QString second = QStringLiteral("code") + suffix(QStringLiteral("CODE"));
    const QStringList reported = recorder.reported();
    // Drop, create, two inserts and the key. The check stops the test before the list is read at
    // positions it may not have.
    ASSERT_GE(reported.size(), 5);
    EXPECT_EQ(reported[0], QStringLiteral("Drop table if exists %1;").arg(table));
    EXPECT_TRUE(reported[1].startsWith(QStringLiteral("Create table %1( code int NOT NULL ,  %2 int NOT NULL ").arg(table, second)))
            << reported[1].toStdString();
    EXPECT_EQ(reported[2], QStringLiteral("Insert into %1 values('1','2');").arg(table));
    EXPECT_EQ(reported[4], QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY (%2)").arg(table, second));
    EXPECT_TRUE(result.warnings.contains(QStringLiteral("it is named '%1' on the destination: it would meet 'Sales' there, "
                                                        "as names compare without regard to case")
                                                 .arg(table)))
            << result.warnings.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(result.warnings.contains(QStringLiteral("column 'CODE' is named '%1' on the destination: it would meet "
                                                        "column 'Code' there, as names compare without regard to case")
                                                 .arg(second)))
            << result.warnings.join(QLatin1Char('|')).toStdString();
}

TEST_P(TableConversion, aTableNameWithABracketIsReadFromTheSource)
{
    // The closing bracket would end a name quoted in brackets too early, so it is a test for the
    // reading side as well. MySQL writes it unchanged between backticks, SQL Server doubles it.
    addNumbers(QStringLiteral("a]b"), 1);
    const TableConversionResult result = convert(QStringLiteral("a]b"));
    EXPECT_TRUE(result.readError.isEmpty()) << result.readError.toStdString();
    EXPECT_EQ(result.rowsRead, 1);
    EXPECT_EQ(recorder.reported().last(), pick("Insert into `a]b` values('1');", "Insert into [a]]b] values('1');"));
}

TEST_P(TableConversion, keyThenUniqueAndPlainIndexesAfterTheRows)
{
    source->tables.append(tableOf(QStringLiteral("T"),
                                      {column(QStringLiteral("ID"), adInteger, 4, false),
                                       column(QStringLiteral("Code"), adVarWChar, 10, false),
                                       column(QStringLiteral("Email"), adVarWChar, 50),
                                       column(QStringLiteral("Region"), adVarWChar, 50)},
                                      {{1, QStringLiteral("a"), QVariant(), QVariant()}}));
    source->tables.append(tableOf(QStringLiteral("Other"),
                                      {column(QStringLiteral("X"), adInteger, 4)}, {}));
    // The plain index comes first in the catalogue, rows of another table
    // between, and the table's last index rows end the catalogue.
    source->indexRows = {
            {QStringLiteral("T"), QStringLiteral("ByRegion"), false, false, QStringLiteral("Region")},
            {QStringLiteral("T"), QStringLiteral("ByRegion"), false, false, QStringLiteral("Code")},
            {QStringLiteral("Other"), QStringLiteral("PrimaryKey"), true, true, QStringLiteral("X")},
            {QStringLiteral("T"), QStringLiteral("PrimaryKey"), true, true, QStringLiteral("ID")},
            {QStringLiteral("T"), QStringLiteral("PrimaryKey"), true, true, QStringLiteral("Code")},
            {QStringLiteral("t"), QStringLiteral("NotThisTable"), false, false, QStringLiteral("ID")},
            {QStringLiteral("T"), QStringLiteral("EmailRegion"), false, true, QStringLiteral("Email")},
            {QStringLiteral("T"), QStringLiteral("EmailRegion"), false, true, QStringLiteral("Code")},
    };
    // The index listed under "t" must not appear although it differs from "T" in case alone: the
    // names of source tables are told apart by case here.
    convert(QStringLiteral("T"));
    QStringList reported = recorder.reported();
    // SQL Server creates a filtered index only with QUOTED_IDENTIFIER on,
    // which a script client leaves off: the setting comes right before it.
    if (!mySql()) {
        ASSERT_GE(reported.size(), 5);
        EXPECT_EQ(reported[4], QStringLiteral("SET QUOTED_IDENTIFIER ON;"));
        // Takes the setting out after it has been checked, so the positions below hold for both
        // dialects.
        reported.removeAt(4);
    }
    // Drop, create, one insert, the key, the unique index and the plain index. Any index taken
    // from another table would make the number larger.
    ASSERT_EQ(reported.size(), 6);
    EXPECT_EQ(reported[1], pick("Create table t( id int NOT NULL ,  code varchar(10) NOT NULL ,  email varchar(50) ,  region varchar(50) ) CHARACTER SET utf8mb4",
                                "Create table t( id int NOT NULL ,  code nvarchar(10) NOT NULL ,  email nvarchar(50) ,  region nvarchar(50) ) "));
    EXPECT_TRUE(reported[2].startsWith(QLatin1String("Insert")));
    EXPECT_EQ(reported[3], QStringLiteral("ALTER TABLE t ADD PRIMARY KEY (id,code)"));
    // Only the nullable column leaves its Nulls out on SQL Server.
    EXPECT_EQ(reported[4], pick("CREATE UNIQUE INDEX EmailRegion ON t(email,code)",
                                "CREATE UNIQUE INDEX EmailRegion ON t(email,code) WHERE email IS NOT NULL"));
    // The plain index comes last although the catalogue lists it first. Within an index the
    // columns keep the order of their catalogue rows: region before code.
    EXPECT_EQ(reported[5], QStringLiteral("CREATE INDEX ByRegion ON t(region,code)"));
}

TEST_P(TableConversion, tableWithoutIndexesGetsNoKeyOrIndex)
{
    addNumbers(QStringLiteral("T"), 2);
    // The catalogue is not empty, but its one key belongs to another table and names a column that
    // T has as well. It is the table name that has to keep it out.
    source->indexRows.append({QStringLiteral("Other"), QStringLiteral("PrimaryKey"), true, true, QStringLiteral("ID")});
    convert(QStringLiteral("T"));
    for (const QString &sql : recorder.reported()) {
        EXPECT_FALSE(sql.startsWith(QLatin1String("ALTER"))) << sql.toStdString();
        EXPECT_FALSE(sql.startsWith(QLatin1String("CREATE"))) << sql.toStdString();
    }
}

TEST_P(TableConversion, unreadableRowsProduceNothingAndFail)
{
    addCustomers();
    source->tables[0].readError = QStringLiteral("Could not read the table's data pages.");
    const TableConversionResult result = convert(QStringLiteral("Customers"));
    // Not even the drop may be sent: the rows are found to be unreadable before the destination is
    // touched, so a table that exists there is kept.
    EXPECT_TRUE(recorder.reported().isEmpty());
    EXPECT_TRUE(destination->executed.isEmpty());
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.readError, QStringLiteral("Could not read the table's data pages."));
}

TEST_P(TableConversion, unreadableIndexCatalogueProducesNothingAndFails)
{
    addCustomers();
    // The error concerns the index catalogue alone, while the rows could be read. It still has to
    // show before the first statement, or the destination would be left with a table lacking its
    // indexes.
    source->indexCatalogueError = QStringLiteral("Could not read the index catalogue.");
    const TableConversionResult result = convert(QStringLiteral("Customers"));
    EXPECT_TRUE(recorder.reported().isEmpty());
    EXPECT_TRUE(destination->executed.isEmpty());
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.readError, QStringLiteral("Could not read the index catalogue."));
}

TEST_P(TableConversion, aMissingTableProducesNothingAndFails)
{
    const TableConversionResult result = convert(QStringLiteral("Nowhere"));
    // The whole timeline is empty, so there is no statement and also no pump, progress value or
    // message. The failure is told through the result.
    EXPECT_TRUE(recorder.timeline.isEmpty());
    EXPECT_TRUE(result.failed());
    EXPECT_FALSE(result.readError.isEmpty());
}

TEST_P(TableConversion, aRowThatCannotBeReadEndsTheCopyAndFailsTheTable)
{
    addNumbers(QStringLiteral("T"), 10);
    // Replaces the generator only, so the table still counts 10 rows. The exception comes at i =
    // 5, which is the sixth row.
    source->tables[0].rowGenerator = [](qint64 i) {
        if (i == 5)
            throw DbError(QStringLiteral("Bad page 42."));
        return QVariantList{qint32(i + 1)};
    };
    source->indexRows.append({QStringLiteral("T"), QStringLiteral("PrimaryKey"), true, true, QStringLiteral("ID")});
    const TableConversionResult result = convert(QStringLiteral("T"));
    // Rows 1 to 5 are read and written before the failure. The error counts rows from 1 and so
    // names row 6, followed by the text of the source's own error. The key is still created over
    // the rows that arrived.
    EXPECT_EQ(result.rowsRead, 5);
    EXPECT_EQ(result.rowsWritten, 5);
    EXPECT_TRUE(result.failed());
    EXPECT_TRUE(result.readError.contains(QLatin1String("row 6"))) << result.readError.toStdString();
    EXPECT_TRUE(result.readError.contains(QLatin1String("Bad page 42."))) << result.readError.toStdString();
    EXPECT_EQ(recorder.reported().last(), QStringLiteral("ALTER TABLE t ADD PRIMARY KEY (id)"));
}

TEST_P(TableConversion, aValueWithoutLiteralFailsTheTable)
{
    // Row 1 holds a text in a date column, for which there is no date literal. Row 2 is sound and
    // shows that the copy goes on after the bad value.
    source->tables.append(tableOf(QStringLiteral("T"),
                                      {column(QStringLiteral("ID"), adInteger, 4), column(QStringLiteral("D"), adDate, 8)},
                                      {{1, QStringLiteral("yesterday")}, {2, utc(2000, 1, 1)}}));
    const TableConversionResult result = convert(QStringLiteral("T"), VbTrue, VbTrue, VbTrue);
    EXPECT_TRUE(result.failed());
    // The value is counted and its row named, and the table fails even though no read error
    // occurred and a dump has nothing that a server could refuse.
    EXPECT_EQ(result.unwritableValues, 1);
    EXPECT_TRUE(result.firstUnwritableValue.contains(QLatin1String("row 1"))) << result.firstUnwritableValue.toStdString();
    EXPECT_EQ(result.rowsRead, 2);
}

TEST_P(TableConversion, aFailingHandlerDoesNotStopTheConversion)
{
    addCustomers();
    // Throws at each report, not just once, so the conversion has to get past the exception five
    // times.
    recorder.onReport = [](const QString &) { throw std::runtime_error("the dump file is not open"); };
    const TableConversionResult result = convert(QStringLiteral("Customers"));
    EXPECT_EQ(recorder.reported().size(), 5);
    EXPECT_EQ(result.rowsWritten, 2);
}

// Rows stream: while row i is written, the source has produced at most row
// i + 1 (the recordset's one current row), so memory does not grow with the
// table, however long it is.
TEST_P(TableConversion, rowsAreReadAndWrittenOneAtATime)
{
    const qint64 rowCount = 200000;
    qint64 produced = 0;
    MemoryTable table = tableOf(QStringLiteral("Big"), {column(QStringLiteral("ID"), adInteger, 4),
                                                        column(QStringLiteral("Text"), adVarWChar, 50)});
    // Counts the rows at the moment the source makes them. The counter is captured by reference
    // because the handler below compares it while the copy is running.
    table.rowGenerator = [&produced](qint64 i) {
        ++produced;
        return QVariantList{qint32(i), QStringLiteral("row %1").arg(i)};
    };
    table.generatedRowCount = rowCount;
    source->tables.append(table);

    class Counter : public ConversionEvents
    {
    public:
        // Keeps a reference to the count, not a copy: the value has to be the current one at each
        // report, and the variable has to outlive this object.
        explicit Counter(const qint64 &produced) : m_produced(produced) {}
        void Progress(qint32 &) override {}
        void ExecuteInfo(QString &sql) override
        {
            if (!sql.startsWith(QLatin1String("Insert")))
                return;
            // The current row is counted first, so the difference is the number of rows made
            // beyond it. With 4 rows made at the third insert, it is 4 - 3 = 1, the most that the
            // test allows.
            ++inserts;
            maxAhead = std::max(maxAhead, m_produced - inserts);
        }
        qint64 inserts = 0;
        qint64 maxAhead = 0;

    private:
        const qint64 &m_produced;
    } counter(produced);
    Silent silent;
    Converter streaming(silent, silent);
    streaming.setEventListener(&counter);
    streaming.setDestinationKind(GetParam());
    // Reads from the database that the fixture has published, through a connection of its own. No
    // destination is opened, which is why the conversion below is a dump.
    streaming.SourceDB()->open(QStringLiteral("Provider=Tabvault.Memory;Data Source=engine-source"));
    const TableConversionResult result =
            streaming.convertTable(QStringLiteral("Big"), VbTrue, VbTrue, VbTrue);

    EXPECT_EQ(counter.inserts, rowCount);
    EXPECT_EQ(result.rowsRead, rowCount);
    // Each row is made exactly once: a second pass over the source, for instance to count the
    // rows, would raise this number.
    EXPECT_EQ(produced, rowCount);
    EXPECT_LE(counter.maxAhead, 1);
}

// A server cannot index its long text and binary types: such an index is left
// out and named with the reason, the key and the other indexes still come,
// and the table is not taken for converted.
TEST_P(TableConversion, anIndexOnATypeTheServerCannotIndexIsLeftOutAndNamed)
{
    // Notes and Photo become types without a fixed length on both servers, while Tag is binary too
    // but limited to 16 bytes. Its index has to survive, so being binary is not in itself the
    // reason for leaving one out.
    source->tables.append(tableOf(QStringLiteral("T"),
                                      {column(QStringLiteral("ID"), adInteger, 4, false),
                                       column(QStringLiteral("Notes"), adLongVarWChar, 0),
                                       column(QStringLiteral("Photo"), adLongVarBinary, 0),
                                       column(QStringLiteral("Tag"), adVarBinary, 16)},
                                      {{1, QStringLiteral("n"), QByteArray("p"), QByteArray("t")}}));
    source->indexRows = {
            {QStringLiteral("T"), QStringLiteral("PrimaryKey"), true, true, QStringLiteral("ID")},
            {QStringLiteral("T"), QStringLiteral("ByNotes"), false, false, QStringLiteral("Notes")},
            {QStringLiteral("T"), QStringLiteral("ByPhoto"), false, true, QStringLiteral("Photo")},
            {QStringLiteral("T"), QStringLiteral("ByTag"), false, false, QStringLiteral("Tag")},
    };
    const TableConversionResult result = convert(QStringLiteral("T"));
    EXPECT_TRUE(result.failed());
    // The unique index ByPhoto comes before the plain ByNotes, the reverse of their order in the
    // catalogue, as unique indexes are handled before plain ones.
    ASSERT_EQ(result.notCarriedOver.size(), 2) << result.notCarriedOver.join(u'|').toStdString();
    EXPECT_EQ(result.notCarriedOver[0],
              pick("index 'ByPhoto' not created: column 'Photo': MySQL cannot index a column of type longblob",
                   "index 'ByPhoto' not created: column 'Photo': SQL Server cannot index a column of type varbinary(max)"));
    EXPECT_EQ(result.notCarriedOver[1],
              pick("index 'ByNotes' not created: column 'Notes': MySQL cannot index a column of type mediumtext",
                   "index 'ByNotes' not created: column 'Notes': SQL Server cannot index a column of type nvarchar(max)"));
    for (const QString &sql : recorder.executed()) {
        EXPECT_FALSE(sql.contains(QLatin1String("ByNotes")) || sql.contains(QLatin1String("ByPhoto")))
                << sql.toStdString();
    }
    const QStringList reported = recorder.reported();
    EXPECT_TRUE(reported.contains(QStringLiteral("ALTER TABLE t ADD PRIMARY KEY (id)")));
    EXPECT_TRUE(reported.contains(QStringLiteral("CREATE INDEX ByTag ON t(tag)")));
}

// SQL Server keeps at most 900 bytes in a key and refuses the rows whose key
// is longer: a key that may be wider is named before any row is refused.
TEST_P(TableConversion, aKeyWiderThanTheServerKeepsIsNamedInAWarning)
{
    // Two columns of 255 characters at 2 bytes each can take up to 2 * 255 * 2 = 1020 bytes, which
    // is above the 900 in the warning.
    source->tables.append(tableOf(QStringLiteral("T"),
                                      {column(QStringLiteral("Code"), adVarWChar, 255, false),
                                       column(QStringLiteral("Name"), adVarWChar, 255, false)},
                                      {{QStringLiteral("a"), QStringLiteral("b")}}));
    source->indexRows = {
            {QStringLiteral("T"), QStringLiteral("PrimaryKey"), true, true, QStringLiteral("Code")},
            {QStringLiteral("T"), QStringLiteral("PrimaryKey"), true, true, QStringLiteral("Name")},
    };
    const TableConversionResult result = convert(QStringLiteral("T"));
    // A key that may be too wide is a warning and no failure: it is still created, and the short
    // values of this table fit.
    EXPECT_FALSE(result.failed());
    EXPECT_EQ(result.warnings,
              mySql() ? QStringList()
                      : QStringList{QStringLiteral("primary key 'PrimaryKey' (Code, Name) may hold up to 1020 bytes, "
                                                   "more than the 900 a key keeps: rows whose key is longer will be "
                                                   "refused and counted")});
    EXPECT_TRUE(recorder.reported().contains(QStringLiteral("ALTER TABLE t ADD PRIMARY KEY (code,name)")));
}

// An index whose columns the source cannot tell is named, never dropped in silence.
TEST_P(TableConversion, anIndexWithoutColumnsIsNamedAsNotCreated)
{
    addNumbers(QStringLiteral("T"), 1);
    // The null column name stands for an index whose columns the source does not tell. Its name
    // and its primary flag are known and are what the message is made of.
    source->indexRows = {{QStringLiteral("T"), QStringLiteral("PrimaryKey"), true, true, QString()}};
    const TableConversionResult result = convert(QStringLiteral("T"));
    // The rows arrive, but a table that lacks its key must not pass for converted.
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.notCarriedOver,
              QStringList{QStringLiteral("primary key 'PrimaryKey' not created: the source does not tell which "
                                         "columns it covers")});
    for (const QString &sql : recorder.executed())
        EXPECT_FALSE(sql.contains(QLatin1String("PRIMARY KEY"))) << sql.toStdString();
}

} // namespace
