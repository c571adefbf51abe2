// The conversion run, driven over in-memory source and destination databases
// with a clock that gives the same stamps every time: the log's lines and
// their order, what reaches the dump file, the flags each table gets, and how
// cancelling and failures show.
#include "connectivity/access/Connection.h"
#include "converter/Converter.h"
#include "engine/core/EventPump.h"
#include "converter/MessagePresenter.h"
#include "memory/MemoryDatabase.h"
#include "engine/dialect/SqlDialect.h"
#include "run/ConversionRun.h"
#include "run/DumpFile.h"
#include "run/RejectsFile.h"
#include "run/RunClock.h"
#include "run/RunObserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Stamps and ticks in the order the run asks for them; the last one repeats.
class ScriptedClock : public RunClock
{
public:
    // With the single default stamp every log line starts with [14:05:09], so a test that does not
    // care about time can still compare whole lines.
    QStringList times{QStringLiteral("14:05:09")};
    // Start and end read the same tick by default, which makes the time taken 0.00 s.
    QList<quint32> ticks{0};

    QString timeOfDay() override { return next(times, timeCalls); }
    quint32 tickCount() override { return next(ticks, tickCalls); }

private:
    template<typename T>
    static T next(const QList<T> &values, int &calls)
    {
        // The counter goes on past the end while the index stays at the last value, so a run may
        // ask more often than the test has values. The list must not be empty, as the index would
        // then be -1.
        return values.at(std::min<qsizetype>(calls++, values.size() - 1));
    }
    // The counts last as long as the clock. A second run on the same clock goes on where the first
    // stopped, so tests that need the stamps from the beginning make a new clock.
    int timeCalls = 0;
    int tickCalls = 0;
};

// Keeps the texts that would be shown to the user, so that a test can see what was shown and how
// often.
class RecordingMessages : public MessagePresenter
{
public:
    void critical(const QString &text) override { shown.append(text); }
    QStringList shown;
};

// The window's event processing: whatever the test wants to happen while
// the converter works (a press of Cancel).
class HookPump : public EventPump
{
public:
    void processPendingEvents() override
    {
        // An empty std::function throws when it is called, so a pump without a hook does nothing.
        if (hook)
            hook();
    }
    std::function<void()> hook;
};

// Records what the run tells its observer, in the order it is told. The lists grow over several
// runs; a test that runs twice clears them or assigns a new observer.
class RecordingObserver : public RunObserver
{
public:
    void tableStarting(const QString &name) override { started.append(name); }
    void Progress(qint32 &ProgressStatus) override { progress.append(ProgressStatus); }
    void ExecuteInfo(QString &StrSQL) override
    {
        // Recorded before the callback runs, so the list already holds the statement the callback
        // is looking at.
        reported.append(StrSQL);
        if (onStatement)
            onStatement(StrSQL);
    }
    void dumpFileFailed(const QString &message) override { dumpFailures.append(message); }
    // The pieces are joined without anything between them; together they must equal the log the
    // run returns at its end.
    void logAppended(const QString &text) override { pieces += text; }
    bool exitConfirmed() override { return ExitConfirmed; }

    QStringList started;
    QList<qint32> progress;
    QStringList reported;
    QStringList dumpFailures;
    QString pieces;
    bool ExitConfirmed = false;
    // Called for each reported statement; the cancelling tests use it to choose the exact row at
    // which the user acts.
    std::function<void(const QString &)> onStatement;
};

// Rows are numbered from 1 and named "row 1", "row 2" and so on. Tests pick single rows by the
// quoted text: 'row 1' with its closing quote does not match 'row 10'.
MemoryTable numbersTable(const QString &name, int rowCount)
{
    MemoryTable table;
    table.name = name;
    table.columns = {ColumnInfo{QStringLiteral("ID"), Ado::adInteger, 4},
                     ColumnInfo{QStringLiteral("Name"), Ado::adVarWChar, 50}};
    for (int i = 1; i <= rowCount; ++i)
        table.rows.append({i, QStringLiteral("row %1").arg(i)});
    return table;
}

// Blank lines of the log become empty strings, so the expected lists also fix where the blank
// lines are.
QStringList logLines(const QString &log)
{
    return log.split(ConversionRun::lineEnd);
}

// Joins a converter to an in-memory source and destination. The fixture keeps both databases, so a
// test can change the source's tables before a run and read what the destination was asked to
// execute after it.
class ConversionRunTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Ten rows in all, 2 and 8, which is where the counts of 10 inserts in the tests come
        // from.
        source->tables = {numbersTable(QStringLiteral("Customers"), 2), numbersTable(QStringLiteral("Orders"), 8)};
        // Both must be published before the connections open, since the connection texts find them
        // by these names.
        MemoryDatabase::publish(QStringLiteral("run-source"), source);
        MemoryDatabase::publish(QStringLiteral("run-destination"), destination);
        converter.SourceDB()->open(QStringLiteral("Provider=Tabvault.Memory;Data Source=run-source"));
        converter.DestinationDB()->open(QStringLiteral("Provider=Tabvault.Memory;Data Source=run-destination"));

        // Both tables are checked; a test overrides only the settings it is about.
        settings.tables = {{QStringLiteral("Customers"), true}, {QStringLiteral("Orders"), true}};
        settings.TxtSourceDB = QStringLiteral("run-source");
        settings.TxtDestDumpFile = dumpPath();
        settings.databaseName = QStringLiteral("test");
    }
    void TearDown() override
    {
        MemoryDatabase::withdraw(QStringLiteral("run-source"));
        MemoryDatabase::withdraw(QStringLiteral("run-destination"));
    }

    QString dumpPath() const { return folder.filePath(QStringLiteral("dump.sql")); }

    QByteArray dumpBytes() const
    {
        QFile file(dumpPath());
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one
        // to give. With no file the failure is recorded and empty bytes are returned.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "no dump file";
        return file.readAll();
    }

    // The script of these statements: the dialect's session settings first,
    // then each statement on its line.
    QByteArray asDumpFile(const QStringList &statements) const
    {
        // Builds the expected file from the statements the observer heard: one without a closing
        // semicolon gets one, and each ends in CR LF. With an empty list only the session settings
        // remain.
        QByteArray bytes;
        // Every statement ends in ";", so that a script client can run the file.
        for (const QString &statement : converter.dialect().sessionStatements() + statements)
            bytes += statement.toUtf8() + (statement.trimmed().endsWith(u';') ? "" : ";") + "\r\n";
        return bytes;
    }

    // Each call makes a new run, but converter, clock, observer and settings are those of the
    // fixture. What an earlier call recorded is still there.
    RunOutcome runNow()
    {
        ConversionRun run(converter, clock);
        return run.run(settings, observer);
    }

    QTemporaryDir folder;
    std::shared_ptr<MemoryDatabase> source = std::make_shared<MemoryDatabase>();
    std::shared_ptr<MemoryDatabase> destination = std::make_shared<MemoryDatabase>();
    RecordingMessages messages;
    HookPump pump;
    // The converter is built from messages and pump, so they are declared before it: members are
    // built in the order of their declaration and destroyed in reverse.
    Converter converter{messages, pump};
    ScriptedClock clock;
    RecordingObserver observer;
    RunSettings settings;
};

TEST_F(ConversionRunTest, bothTargetsLogTheWorkedExampleLineByLine)
{
    // Scenario 2 writes to the server and to the dump file; 0 is the server alone and 1 the dump
    // file alone.
    settings.scenario = 2;
    // One stamp for each stamped line: start, database, then start and end of Customers and of
    // Orders. If the run asked for the time once more or once less in between, the later lines
    // would show the wrong stamps.
    clock.times = {QStringLiteral("14:05:09"), QStringLiteral("14:05:09"), QStringLiteral("14:05:09"),
                   QStringLiteral("14:05:11"), QStringLiteral("14:05:11"), QStringLiteral("14:05:12")};
    // The run takes 4274 - 1000 = 3274 milliseconds, shown as 3.27 s.
    clock.ticks = {1000, 4274};

    const RunOutcome outcome = runNow();

    const QStringList expected = {
            QStringLiteral("[14:05:09] Start conversion ...."),
            QString(),
            QStringLiteral("[14:05:09] Create database if not exists 'test'"),
            QString(),
            QStringLiteral("[14:05:09] Start processing table 'Customers' "),
            QStringLiteral("[14:05:11] Table 'Customers' was successed converted"),
            QString(),
            QStringLiteral("[14:05:11] Start processing table 'Orders' "),
            QStringLiteral("[14:05:12] Table 'Orders' was successed converted"),
            QString(),
            QString(),
            QStringLiteral("(3.27 s taken)"),
    };
    EXPECT_EQ(logLines(outcome.log), expected);
    // What the observer received piece by piece is the same text as the finished log.
    EXPECT_EQ(observer.pieces, outcome.log);
    EXPECT_TRUE(outcome.started);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(outcome.tablesConverted, 2);
    EXPECT_EQ(outcome.tablesFailed, 0);
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(observer.started, (QStringList{QStringLiteral("Customers"), QStringLiteral("Orders")}));

    // The server got the database first, then every table's statements.
    ASSERT_FALSE(destination->executed.isEmpty());
    EXPECT_EQ(destination->executed.first(), converter.dialect().createDatabaseStatement(QStringLiteral("test")));
    // There is one insert for each row, 2 for Customers and 8 for Orders.
    const auto inserts = std::count_if(destination->executed.cbegin(), destination->executed.cend(),
                                       [](const QString &s) { return s.startsWith(QLatin1String("Insert into ")); });
    EXPECT_EQ(inserts, 10);

    // The dump file holds exactly the reported statements, none of createDB's.
    EXPECT_EQ(observer.reported.count(converter.dialect().createDatabaseStatement(QStringLiteral("test"))), 0);
    EXPECT_EQ(dumpBytes(), asDumpFile(observer.reported));
}

TEST_F(ConversionRunTest, serverOnlyRunWritesNoDumpFileThoughStatementsAreReported)
{
    settings.scenario = 0;
    const RunOutcome outcome = runNow();

    EXPECT_TRUE(outcome.succeeded());
    // The path is set in the settings all the same; the scenario alone decides that no file
    // appears.
    EXPECT_FALSE(QFile::exists(dumpPath()));
    EXPECT_FALSE(observer.reported.isEmpty());
    EXPECT_TRUE(logLines(outcome.log).contains(QStringLiteral("[14:05:09] Create database if not exists 'test'")));
}

TEST_F(ConversionRunTest, dumpOnlyRunHasNoDatabaseLineAndExecutesNothing)
{
    settings.scenario = 1;
    // 500 milliseconds, to show that the second decimal is kept: 0.50 and not 0.5.
    clock.ticks = {0, 500};
    const RunOutcome outcome = runNow();

    const QStringList expected = {
            QStringLiteral("[14:05:09] Start conversion ...."),
            QString(),
            QStringLiteral("[14:05:09] Start processing table 'Customers' "),
            QStringLiteral("[14:05:09] Table 'Customers' was successed converted"),
            QString(),
            QStringLiteral("[14:05:09] Start processing table 'Orders' "),
            QStringLiteral("[14:05:09] Table 'Orders' was successed converted"),
            QString(),
            QString(),
            QStringLiteral("(0.50 s taken)"),
    };
    EXPECT_EQ(logLines(outcome.log), expected);
    // The destination is open here too, so the empty list shows that the run did not use it, not
    // that it could not.
    EXPECT_TRUE(destination->executed.isEmpty()) << destination->executed.join(u'\n').toStdString();
    EXPECT_EQ(dumpBytes(), asDumpFile(observer.reported));
    EXPECT_TRUE(outcome.succeeded());
}

TEST_F(ConversionRunTest, cancelDuringATableEndsItEarlyAndStartsNoOther)
{
    source->tables = {numbersTable(QStringLiteral("Customers"), 2), numbersTable(QStringLiteral("Orders"), 50),
                      numbersTable(QStringLiteral("Later"), 2)};
    settings.tables.append({QStringLiteral("Later"), true});
    settings.scenario = 2;
    // The six stamps are used up by the line that ends Orders; the lines about the cancel repeat
    // the last one, 14:05:12.
    clock.times = {QStringLiteral("14:05:09"), QStringLiteral("14:05:09"), QStringLiteral("14:05:09"),
                   QStringLiteral("14:05:11"), QStringLiteral("14:05:11"), QStringLiteral("14:05:12")};
    clock.ticks = {1000, 4274};
    // The user confirms Cancel while the third row of Orders is on its way:
    // the window sets EndProgress and ExitConfirmed from inside the converter.
    int ordersRows = 0;
    observer.onStatement = [&](const QString &sql) {
        // The comparison of the prefix comes first, so only inserts into Orders are counted. The
        // third one only arms the hook; the cancel takes effect when the converter next lets the
        // pump run.
        if (sql.startsWith(QLatin1String("Insert into orders")) && ++ordersRows == 3) {
            pump.hook = [&] {
                // The converter stops on EndProgress, and the run asks the observer whether the
                // exit was confirmed; the hook sets both, as a confirmed press of Cancel does.
                converter.EndProgress = VbTrue;
                observer.ExitConfirmed = true;
            };
        }
    };

    const RunOutcome outcome = runNow();

    const QStringList lines = logLines(outcome.log);
    // The table in progress says how far it got, the table never started is
    // named, and the script stays under a name that says it is partial.
    const QString partial = dumpPath() + QStringLiteral(".partial");
    // Asserted before the lines are taken apart. Seven lines cover the start, the database and
    // Customers with their blank lines, and eight follow from the start of Orders.
    ASSERT_EQ(lines.size(), 15) << outcome.log.toStdString();
    EXPECT_EQ(lines.mid(7),
              (QStringList{QStringLiteral("[14:05:11] Start processing table 'Orders' "),
                           QStringLiteral("[14:05:12] Table 'Orders' is incomplete: cancelled after 3 rows; 3 rows "
                                          "reached the server"),
                           QString(), QStringLiteral("[14:05:12] Canceled by user ....."),
                           QStringLiteral("[14:05:12] Table 'Later' was not converted: the run was cancelled before it"),
                           QStringLiteral("[14:05:12] The dump file '%1' was not written whole; what was written is in "
                                          "'%2'").arg(dumpPath(), partial),
                           QString(), QStringLiteral("(3.27 s taken)")}));
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.succeeded());
    // Only Customers counts as converted; Orders, cut short, does not.
    EXPECT_EQ(outcome.tablesConverted, 1);
    EXPECT_EQ(outcome.partialDumpFile, partial);
    // No fourth insert was reported after the cancel.
    EXPECT_EQ(ordersRows, 3);
    EXPECT_EQ(observer.started, (QStringList{QStringLiteral("Customers"), QStringLiteral("Orders")}));
    // The partial script is closed and holds what was reported up to the
    // cancel; no file under the script's own name could pass for whole.
    EXPECT_FALSE(QFile::exists(dumpPath()));
    QFile file(partial);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), asDumpFile(observer.reported));
}

// An empty list is not the same as a list with nothing checked: here not even the start line is
// logged, and neither the dump file nor the database is touched.
TEST_F(ConversionRunTest, emptyListDoesNothingAtAll)
{
    settings.scenario = 2;
    settings.tables.clear();
    const RunOutcome outcome = runNow();

    EXPECT_TRUE(outcome.log.isEmpty());
    EXPECT_FALSE(QFile::exists(dumpPath()));
    EXPECT_TRUE(destination->executed.isEmpty());
    EXPECT_TRUE(observer.pieces.isEmpty());
    EXPECT_EQ(outcome.tablesConverted + outcome.tablesFailed, 0);
}

// With tables listed but none checked, the run still goes from start to end: the old script is
// replaced by one with only the session settings, and scenario 2 also creates the database.
TEST_F(ConversionRunTest, nothingCheckedStillEmptiesTheDumpFileAndCreatesTheDatabase)
{
    struct Case { qint16 scenario; QStringList log; bool createsDatabase; };
    const QString start = QStringLiteral("[14:05:09] Start conversion ....");
    const QString database = QStringLiteral("[14:05:09] Create database if not exists 'test'");
    const QString taken = QStringLiteral("(0.01 s taken)");
    const QList<Case> cases = {
            {1, {start, QString(), QString(), taken}, false},
            {2, {start, QString(), database, QString(), QString(), taken}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scenario);
        {
            // The inner block closes the file, so the old text is on disk before the run begins.
            QFile old(dumpPath());
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("left from an earlier run\r\n");
        }
        destination->executed.clear();
        settings.scenario = c.scenario;
        for (RunTableEntry &entry : settings.tables)
            entry.checked = false;
        // A new clock for each case, so that both read 100 and then 112: 12 milliseconds, shown as
        // 0.01.
        ScriptedClock fresh;
        fresh.ticks = {100, 112};
        ConversionRun run(converter, fresh);
        const RunOutcome outcome = run.run(settings, observer);

        EXPECT_EQ(logLines(outcome.log), c.log);
        // The script of no statements: the session settings stand alone and the line of the
        // earlier run is gone.
        EXPECT_EQ(dumpBytes(), asDumpFile({}));
        EXPECT_EQ(!destination->executed.isEmpty(), c.createsDatabase);
        EXPECT_TRUE(observer.started.isEmpty());
    }
}

// The figures fix the format: two decimals even for a whole number, less than a hundredth shown as
// 0.00, and a minute and more still in seconds, 61.00.
TEST(ConversionRunElapsed, alwaysTwoDecimalsWithAPoint)
{
    const QList<std::pair<quint32, QString>> cases = {
            {500, QStringLiteral("0.50")}, {12, QStringLiteral("0.01")},  {4, QStringLiteral("0.00")},
            {0, QStringLiteral("0.00")},   {3274, QStringLiteral("3.27")}, {61000, QStringLiteral("61.00")},
    };
    for (const auto &[milliseconds, text] : cases)
        EXPECT_EQ(ConversionRun::elapsedSeconds(milliseconds), text) << milliseconds;
}

TEST_F(ConversionRunTest, elapsedTimeSurvivesTheTickWrapping)
{
    settings.scenario = 1;
    // The counter passes its 32-bit end between the two readings. The unsigned difference 0x100 -
    // 0xFFFFFF00 wraps to 0x200, which is 512 milliseconds or 0.51 s; in a wider signed type it
    // would be negative.
    clock.ticks = {0xFFFFFF00u, 0x100u};
    EXPECT_TRUE(runNow().log.endsWith(QStringLiteral("\r\n(0.51 s taken)")));
}

TEST_F(ConversionRunTest, flagsFollowTheOptionsForEveryTable)
{
    // The first three members are settings; the last three say which statements must be reported
    // and whether the server gets any.
    struct Case { qint16 scenario; qint16 noData; qint16 dropTables; bool drops; bool inserts; bool executes; };
    const QList<Case> cases = {
            {2, 0, 1, true, true, true},    // the defaults
            {2, 1, 1, true, false, true},   // Copy Only Structure
            {2, 0, 0, false, true, true},   // Drop Table(s) unchecked
            {1, 0, 1, true, true, false},   // dump only: nothing is executed
            {0, 1, 0, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("scenario %1 ChkNoData %2 ChkDropTables %3")
                             .arg(c.scenario).arg(c.noData).arg(c.dropTables).toStdString());
        // The destination and the observer serve all cases, so both lists are emptied, or the
        // counts would add up from case to case.
        destination->executed.clear();
        observer.reported.clear();
        settings.scenario = c.scenario;
        settings.ChkNoData = c.noData;
        settings.ChkDropTables = c.dropTables;
        ScriptedClock fresh;
        ConversionRun run(converter, fresh);
        EXPECT_TRUE(run.run(settings, observer).succeeded());

        const auto countStarting = [&](const char *prefix) {
            return std::count_if(observer.reported.cbegin(), observer.reported.cend(),
                                 [&](const QString &s) { return s.startsWith(QLatin1String(prefix)); });
        };
        // The options apply to both tables or to neither: two drops or none, ten inserts or none,
        // and the two creates in every case.
        EXPECT_EQ(countStarting("Drop table if exists "), c.drops ? 2 : 0);
        EXPECT_EQ(countStarting("Create table "), 2);
        EXPECT_EQ(countStarting("Insert into "), c.inserts ? 10 : 0);
        EXPECT_EQ(!destination->executed.isEmpty(), c.executes);
    }
}

TEST_F(ConversionRunTest, dumpFileIsUtf8WithCrLfAndEmptiedAtStart)
{
    MemoryTable names;
    names.name = QStringLiteral("Names");
    names.columns = {ColumnInfo{QStringLiteral("Name"), Ado::adVarWChar, 50}};
    // One row with accented Latin letters and one with Japanese characters, so the file's bytes
    // differ between UTF-8 and a one-byte encoding.
    names.rows = {{QStringLiteral("Zoë Ångström")}, {QStringLiteral("東京")}};
    source->tables = {names};
    settings.tables = {{QStringLiteral("Names"), true}};
    settings.scenario = 1;
    {
        QFile old(dumpPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // 130000 bytes, far longer than the new script. If the run wrote over the file without
        // emptying it, the old tail would still be there.
        old.write(QByteArray("LEFT FROM AN EARLIER RUN\r\n").repeated(5000));
    }

    EXPECT_TRUE(runNow().succeeded());

    const QByteArray bytes = dumpBytes();
    EXPECT_EQ(bytes, asDumpFile(observer.reported));
    EXPECT_TRUE(bytes.contains(QStringLiteral("Zoë Ångström").toUtf8()));
    EXPECT_TRUE(bytes.contains(QStringLiteral("東京").toUtf8()));
    EXPECT_FALSE(bytes.contains("LEFT FROM AN EARLIER RUN"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // One line end for each statement: nothing is written between them, and no statement here
    // contains a CR LF of its own.
    EXPECT_EQ(bytes.count("\r\n"), converter.dialect().sessionStatements().size() + observer.reported.size());
    // The create statement has no ";" of its own; in the file it gets one.
    const auto create = std::find_if(observer.reported.cbegin(), observer.reported.cend(),
                                     [](const QString &s) { return s.startsWith(QLatin1String("Create table ")); });
    // Asserted, because the iterator is dereferenced in the next lines.
    ASSERT_NE(create, observer.reported.cend());
    EXPECT_FALSE(create->trimmed().endsWith(u';'));
    EXPECT_TRUE(bytes.contains(create->toUtf8() + ";\r\n"));
}

// A run with no server builds its rows as UTF-8 for the script alone; one
// with a server builds them as text for both. Both scripts are the same
// bytes, and the holder hears the same statements, whatever the values.
TEST_F(ConversionRunTest, aScriptWithoutAServerIsTheScriptOfARunWithOne)
{
    MemoryTable values;
    values.name = QStringLiteral("Values");
    values.columns = {ColumnInfo{QStringLiteral("ID"), Ado::adInteger, 4},
                      ColumnInfo{QStringLiteral("Text"), Ado::adLongVarWChar, 0},
                      ColumnInfo{QStringLiteral("Amount"), Ado::adDouble, 8},
                      ColumnInfo{QStringLiteral("At"), Ado::adDate, 8},
                      ColumnInfo{QStringLiteral("Bytes"), Ado::adLongVarBinary, 0},
                      ColumnInfo{QStringLiteral("Ratio"), Ado::adNumeric, 19, 38, 2}};
    // Values that are awkward to write. The first row has a quote, a backslash, a character
    // outside the 16-bit range, a date that is only a time on Access's day zero, and 1.005 in a
    // column of two decimals. The second has a zero character, half a surrogate pair, a NaN and a
    // text in the date column. The third has nulls, a negative zero, empty bytes and -0.001,
    // smaller than its column's last decimal.
    values.rows = {{1, QString::fromUtf8("Zo\xC3\xAB's \\ \xF0\x9F\x98\x80 \xE6\x9D\xB1 \r\n"), 0.1,
                    QDateTime(QDate(1899, 12, 30), QTime(23, 59, 59), Qt::UTC), QByteArray::fromHex("00ff"),
                    QStringLiteral("1.005")},
                   {2, QString::fromUtf16(u"a\r\nb\0c\xD83D", 7), std::nan(""), QStringLiteral("no date"),
                    QVariant(), QVariant()},
                   {3, QVariant(), -0.0, QVariant(), QByteArray(), QStringLiteral("-0.001")}};
    source->tables = {values};
    settings.tables = {{QStringLiteral("Values"), true}};

    settings.scenario = 2;
    const RunOutcome withServer = runNow();
    // Read before the second run, which writes to the same path.
    const QByteArray scriptWithServer = dumpBytes();
    const QStringList heardWithServer = observer.reported;
    // Without this the comparison could pass with two runs that both sent nothing to the server.
    ASSERT_FALSE(destination->executed.isEmpty());

    // The observer is used again; cleared, it holds only what the second run reports.
    observer.reported.clear();
    settings.scenario = 1;
    const RunOutcome withoutServer = runNow();

    EXPECT_EQ(dumpBytes(), scriptWithServer);
    EXPECT_EQ(observer.reported, heardWithServer);
    EXPECT_EQ(dumpBytes(), asDumpFile(observer.reported));
    // The row holding values without a literal is refused, in neither script.
    EXPECT_EQ(observer.reported.filter(QStringLiteral("Insert into ")).size(), 2);
    // The values without a literal are named alike.
    EXPECT_EQ(withoutServer.tablesFailed, withServer.tablesFailed);
    // Only the number of lines about the table is compared, since the two logs as a whole differ:
    // the run with a server also has its database line.
    EXPECT_EQ(logLines(withoutServer.log).filter(QStringLiteral("Values")).size(),
              logLines(withServer.log).filter(QStringLiteral("Values")).size());
    EXPECT_TRUE(withoutServer.log.contains(QStringLiteral("lone UTF-16 surrogate"))) << withoutServer.log.toStdString();
}

TEST_F(ConversionRunTest, dumpFileThatCannotBeCreatedIsLoggedAndShown)
{
    // The folder does not exist, so the file cannot be created even by a user who may write
    // everywhere.
    settings.TxtDestDumpFile = folder.filePath(QStringLiteral("no such folder/dump.sql"));
    const QString message = QStringLiteral("Could not write the dump file '%1': No such file or directory")
                                    .arg(settings.TxtDestDumpFile);

    // Dump only: there is nothing to write to, so nothing is converted.
    settings.scenario = 1;
    RunOutcome outcome = runNow();
    // Not started means that no table was tried; the log goes from the message straight to the
    // time taken.
    EXPECT_FALSE(outcome.started);
    EXPECT_FALSE(outcome.succeeded());
    EXPECT_EQ(outcome.dumpFileError, message);
    EXPECT_EQ(observer.dumpFailures, QStringList{message});
    EXPECT_EQ(logLines(outcome.log),
              (QStringList{QStringLiteral("[14:05:09] Start conversion ...."), QString(),
                           QStringLiteral("[14:05:09] ") + message, QString(), QString(),
                           QStringLiteral("(0.00 s taken)")}));
    EXPECT_TRUE(observer.started.isEmpty());
    EXPECT_TRUE(observer.reported.isEmpty());

    // Both: the server still gets every table, the run is not a success.
    observer = RecordingObserver();
    settings.scenario = 2;
    ScriptedClock fresh;
    ConversionRun run(converter, fresh);
    outcome = run.run(settings, observer);
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(outcome.tablesConverted, 2);
    EXPECT_EQ(outcome.dumpFileError, message);
    // Both tables arrived, yet the run is no success, because the script that was asked for is
    // missing.
    EXPECT_FALSE(outcome.succeeded());
    EXPECT_EQ(observer.dumpFailures, QStringList{message});
    EXPECT_TRUE(logLines(outcome.log).contains(QStringLiteral("[14:05:09] ") + message));
    EXPECT_TRUE(logLines(outcome.log).contains(QStringLiteral("[14:05:09] Table 'Orders' was successed converted")));
}

TEST_F(ConversionRunTest, sourceFileIsNeverOverwrittenAsTheDumpFile)
{
    const QString sourceFile = folder.filePath(QStringLiteral("data.mdb"));
    {
        QFile file(sourceFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the only copy");
    }
    // Only the setting names this file; the tables still come from the in-memory source that the
    // fixture opened. The run has to compare the two paths and cannot wait for a reading error.
    settings.TxtSourceDB = sourceFile;
    // The "/./" makes the two texts differ while both lead to the same file, so comparing the
    // strings alone would not find the match.
    settings.TxtDestDumpFile = folder.path() + QStringLiteral("/./data.mdb");
    settings.scenario = 1;

    const RunOutcome outcome = runNow();

    EXPECT_FALSE(outcome.started);
    EXPECT_TRUE(outcome.dumpFileError.endsWith(QStringLiteral("': it is the source database")));
    QFile file(sourceFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The content shows that the file was neither emptied nor replaced, whatever the outcome says.
    EXPECT_EQ(file.readAll(), QByteArray("the only copy"));
}

// Whatever name leads to the source (a hard link, a symbolic link, another
// spelling of its path), the run never opens it for writing.
TEST_F(ConversionRunTest, noNameOfTheSourceIsTakenForTheDumpFile)
{
    const QString sourceFile = folder.filePath(QStringLiteral("data.mdb"));
    {
        QFile file(sourceFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the only copy");
    }
    struct Case
    {
        const char *what;
        // Makes the link that leads to the source, given the dump file's name; false when the file
        // system would not make it, which ends the test.
        std::function<bool(const QString &)> make;
    };
    const QList<Case> cases = {
        {"hard link", [&](const QString &to) { return ::link(QFile::encodeName(sourceFile), QFile::encodeName(to)) == 0; }},
        {"symbolic link", [&](const QString &to) { return QFile::link(sourceFile, to); }},
        {"its partial file's name", [&](const QString &to) {
             // The run writes its script under the name with ".partial" first. A link there would
             // lead to the source although the dump file's own name is free, so that name must be
             // checked as well.
             return ::link(QFile::encodeName(sourceFile), QFile::encodeName(to + QStringLiteral(".partial"))) == 0;
         }},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new name for each case, because a link cannot be made where the name is already taken.
        // It lies in the source's folder, since a hard link must stay on one file system.
        const QString dump = folder.filePath(QStringLiteral("link%1.sql").arg(++n));
        ASSERT_TRUE(c.make(dump));
        settings.TxtSourceDB = sourceFile;
        settings.TxtDestDumpFile = dump;
        settings.scenario = 1;
        // Starts each case with empty lists.
        observer = RecordingObserver();

        const RunOutcome outcome = runNow();

        EXPECT_FALSE(outcome.started);
        // Only the common part of the message is checked, as the cases may word the rest
        // differently.
        EXPECT_TRUE(outcome.dumpFileError.contains(QStringLiteral("is the source database"))) << outcome.dumpFileError.toStdString();
        QFile file(sourceFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("the only copy"));
    }
}

// A second run into a script that a run is writing stops at once; the
// first run's file stays its own.
TEST_F(ConversionRunTest, aDumpFileThatAnotherRunWritesIsRefused)
{
    settings.scenario = 1;
    DumpFile first;
    // open returns the error as text, so an empty string means the file is open and held. The
    // first run is played by this object alone, inside the same process as the second; the lock
    // must therefore also hold between two openings in one process.
    ASSERT_EQ(first.open(dumpPath(), QString()), QString());
    first.write("-- the first run's\r\n");

    const RunOutcome outcome = runNow();

    EXPECT_FALSE(outcome.started);
    // A single arg() fills both places marked %1.
    EXPECT_EQ(outcome.dumpFileError,
              QStringLiteral("Could not write the dump file '%1': another run is writing it (its file '%1.partial' "
                             "is locked)").arg(dumpPath()));
    EXPECT_TRUE(observer.reported.isEmpty());
    // Finishing moves the script to its own name; its content is then the first run's line and
    // nothing else, not even the session settings of the refused run.
    EXPECT_TRUE(first.finish(true));
    EXPECT_EQ(dumpBytes(), QByteArray("-- the first run's\r\n"));
}

// A script that cannot be written to its end (here: larger than the file
// size the process may write) names the system's reason, fails the table it
// broke in, names every table after it, and is left under a partial name.
TEST_F(ConversionRunTest, aDumpFileCutByTheFileSystemIsLeftAsPartialAndNamesWhatIsMissing)
{
    // 5000 rows make the script of Orders far larger than the limit of 64 KB set below, while
    // Customers with its two rows fits well within it.
    source->tables = {numbersTable(QStringLiteral("Customers"), 2), numbersTable(QStringLiteral("Orders"), 5000),
                      numbersTable(QStringLiteral("Later"), 2)};
    settings.tables.append({QStringLiteral("Later"), true});
    settings.scenario = 1;
    {
        // A whole script from before, to show that a failing run does not cost the user the
        // previous one.
        QFile old(dumpPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("-- an earlier run's whole script\r\n");
    }
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an ordinary error, "File too large", which the run can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, to 65536 bytes. The hard limit stays, since a process
    // without privileges could not raise it again afterwards.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit holds for every file of the process, so nothing but the run stands between setting
    // and restoring it, and no assertion that could leave the test early.
    const RunOutcome outcome = runNow();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    const QString message = QStringLiteral("Could not write the dump file '%1': File too large").arg(dumpPath());
    EXPECT_EQ(outcome.dumpFileError, message);
    // Customers was written before the limit and counts as converted; Later was never started and
    // is in neither count.
    EXPECT_EQ(outcome.tablesConverted, 1);
    EXPECT_EQ(outcome.tablesFailed, 1);
    const QStringList lines = logLines(outcome.log);
    EXPECT_TRUE(lines.contains(
            QStringLiteral("[14:05:09] Table 'Orders' failed: not all of its statements reached the dump file")))
            << outcome.log.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("[14:05:09] ") + message));
    EXPECT_TRUE(lines.contains(
            QStringLiteral("[14:05:09] Table 'Later' was not converted: the dump file could not be written")));
    EXPECT_EQ(outcome.partialDumpFile, dumpPath() + QStringLiteral(".partial"));
    EXPECT_TRUE(QFile::exists(outcome.partialDumpFile));
    // The earlier whole script is still what its name holds.
    EXPECT_EQ(dumpBytes(), QByteArray("-- an earlier run's whole script\r\n"));
}

TEST_F(ConversionRunTest, dumpFileThatFillsUpFailsTheTableAndStopsADumpOnlyRun)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full on this machine to stand for a full disk";
    // This device can be opened like a file, but each write to it fails as on a full disk. The run
    // therefore starts, unlike one whose file cannot be created.
    settings.TxtDestDumpFile = QStringLiteral("/dev/full");
    settings.scenario = 1;

    const RunOutcome outcome = runNow();

    const QString message = QStringLiteral("Could not write the dump file '/dev/full': No space left on device");
    EXPECT_TRUE(outcome.started);
    // Only Customers counts as failed. With no server to write to, there is no use in going on, so
    // Orders is not even started.
    EXPECT_EQ(outcome.tablesFailed, 1);
    EXPECT_EQ(outcome.tablesConverted, 0);
    EXPECT_EQ(outcome.dumpFileError, message);
    // Reported once, however many statements could not be written.
    EXPECT_EQ(observer.dumpFailures, QStringList{message});
    const QStringList lines = logLines(outcome.log);
    EXPECT_TRUE(lines.contains(
            QStringLiteral("[14:05:09] Table 'Customers' failed: not all of its statements reached the dump file")))
            << outcome.log.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("[14:05:09] ") + message));
    EXPECT_EQ(observer.started, QStringList{QStringLiteral("Customers")});
}

// Time must not grow with the square of the number of tables: the index
// catalogue, which lists every index of every table, is read once a run,
// and each table still gets exactly its own key.
TEST_F(ConversionRunTest, theIndexCatalogueIsReadOncePerRunWhateverTheNumberOfTables)
{
    source->tables.clear();
    settings.tables.clear();
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("T%1").arg(i);
        source->tables.append(numbersTable(name, 1));
        // Each table gets a primary key on ID, listed in the one catalogue that covers all tables.
        source->indexRows.append({name, QStringLiteral("PrimaryKey"), true, true, QStringLiteral("ID")});
        settings.tables.append({name, true});
    }
    settings.scenario = 0;

    const RunOutcome outcome = runNow();

    EXPECT_EQ(outcome.tablesConverted, 40);
    // The source counts how often its catalogue is read. One reading for each table would give 40,
    // each of them going through all 40 indexes.
    EXPECT_EQ(source->indexCatalogueReads, 1);
    const auto keys = std::count_if(destination->executed.cbegin(), destination->executed.cend(), [](const QString &s) {
        return s.startsWith(QLatin1String("ALTER TABLE ")) && s.contains(QLatin1String("ADD PRIMARY KEY"));
    });
    // Together with the count of 40, the statement for the last table shows that the keys picked
    // from the shared catalogue went to their own tables.
    EXPECT_EQ(keys, 40);
    EXPECT_TRUE(destination->executed.contains(QStringLiteral("ALTER TABLE t39 ADD PRIMARY KEY (id)")))
            << destination->executed.join(u'\n').toStdString();
}

// A database the server will not create: the wizard's run goes on as
// before, but says once why, and each table names that cause rather than
// a closed connection's refusals; the dump file still gets every table.
TEST_F(ConversionRunTest, aDatabaseThatCannotBeCreatedIsNamedOnceAndAsEachTablesCause)
{
    // The destination asks this function about each statement: a text refuses it with that
    // message, nullopt lets it through.
    destination->refusal = [](const QString &sql) -> std::optional<QString> {
        if (sql.contains(QLatin1String("create database")))
            return QStringLiteral("CREATE DATABASE permission denied in database 'master'.");
        return std::nullopt;
    };
    settings.scenario = 2;

    const RunOutcome outcome = runNow();

    const QString why = QStringLiteral("CREATE DATABASE permission denied in database 'master'.");
    EXPECT_EQ(outcome.databaseError, QStringLiteral("Could not create or select the database 'test': ") + why);
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(outcome.tablesFailed, 2);
    EXPECT_FALSE(outcome.succeeded());
    const QStringList lines = logLines(outcome.log);
    // Exactly once as a line of its own; the lines of the tables give the same reason in another
    // wording.
    EXPECT_EQ(lines.count(QStringLiteral("[14:05:09] Could not create or select the database 'test': ") + why), 1)
            << outcome.log.toStdString();
    for (const char *table : {"Customers", "Orders"})
        EXPECT_TRUE(lines.contains(QStringLiteral("[14:05:09] Table '%1' failed: the database 'test' could not be created "
                                                  "or selected: ")
                                           .arg(QLatin1String(table))
                                   + why))
                << outcome.log.toStdString();
    // That would be the refusal of a connection that was never usable, a result of the cause and
    // not the cause itself.
    EXPECT_FALSE(outcome.log.contains(QLatin1String("not allowed when the object is closed")));
    EXPECT_EQ(messages.shown, QStringList{why});
    // The server's failure does not touch the script: every reported statement is in it.
    EXPECT_EQ(dumpBytes(), asDumpFile(observer.reported));
}

TEST_F(ConversionRunTest, failingTablesAreLoggedAsFailedWithTheReason)
{
    MemoryTable unreadable = numbersTable(QStringLiteral("Broken"), 1);
    // A table with this text set fails when it is read, and the text must come out as the reason
    // in the log.
    unreadable.readError = QStringLiteral("the table's pages are damaged");
    source->tables.append(unreadable);
    // The two failing tables come first, so that Customers shows that a failure does not keep
    // later tables from being converted.
    settings.tables = {{QStringLiteral("Broken"), true}, {QStringLiteral("Orders"), true},
                       {QStringLiteral("Customers"), true}};
    // The server refuses three rows of Orders.
    destination->refusal = [](const QString &sql) -> std::optional<QString> {
        for (const char *row : {"'row 2'", "'row 5'", "'row 7'"})
            if (sql.startsWith(QLatin1String("Insert into orders")) && sql.contains(QLatin1String(row)))
                return QStringLiteral("Duplicate entry\nfor key 'PRIMARY'");
        return std::nullopt;
    };
    settings.scenario = 0;

    const RunOutcome outcome = runNow();

    EXPECT_EQ(outcome.tablesFailed, 2);
    EXPECT_EQ(outcome.tablesConverted, 1);
    EXPECT_FALSE(outcome.succeeded());
    const QStringList lines = logLines(outcome.log);
    EXPECT_TRUE(lines.contains(QStringLiteral(
            "[14:05:09] Table 'Broken' failed: could not read the source table: the table's pages are damaged")))
            << outcome.log.toStdString();
    // The refusal has a line break before "for key"; in the log it is a space, so each failure
    // stays on one line.
    const QString ordersLine = QStringLiteral("[14:05:09] Table 'Orders' failed: 3 of %1 statements refused by the "
                                              "server, first: Duplicate entry for key 'PRIMARY'");
    const auto orders = std::find_if(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.startsWith(QLatin1String("[14:05:09] Table 'Orders' failed: 3 of "));
    });
    ASSERT_NE(orders, lines.cend()) << outcome.log.toStdString();
    bool counted = false;
    // Takes the number between " of " and the next blank. How many statements a table needs in all
    // depends on the converter, so the test reads the figure, checks that it is plausible and then
    // compares the whole line with it.
    const int executed = orders->mid(orders->indexOf(QLatin1String(" of ")) + 4).section(u' ', 0, 0).toInt(&counted);
    EXPECT_TRUE(counted);
    EXPECT_GE(executed, 10);   // create, eight rows and what follows them
    EXPECT_EQ(*orders, ordersLine.arg(executed));
    EXPECT_TRUE(lines.contains(QStringLiteral("[14:05:09] Table 'Customers' was successed converted")));
}

TEST_F(ConversionRunTest, entriesRunInListOrderAndNamesStandUnchanged)
{
    source->tables.append(numbersTable(QStringLiteral("O'Brien's Orders"), 1));
    // The list is in another order than the source's tables and its first entry is unchecked: the
    // run must follow the list and skip that entry.
    settings.tables = {{QStringLiteral("Orders"), false}, {QStringLiteral("O'Brien's Orders"), true},
                       {QStringLiteral("Customers"), true}};
    settings.scenario = 1;

    const RunOutcome outcome = runNow();

    EXPECT_EQ(observer.started, (QStringList{QStringLiteral("O'Brien's Orders"), QStringLiteral("Customers")}));
    const QStringList lines = logLines(outcome.log);
    // The apostrophes stay single in the log and in what the observer is told; doubling them is a
    // matter for SQL statements alone.
    EXPECT_TRUE(lines.contains(QStringLiteral("[14:05:09] Start processing table 'O'Brien's Orders' ")));
    EXPECT_TRUE(lines.contains(QStringLiteral("[14:05:09] Table 'O'Brien's Orders' was successed converted")));
}


// The closing report, with the seconds left out: they are the only figures
// that depend on the machine.
QString reportText(RunReport report)
{
    // The report is taken by value, so the seconds are cleared in a copy and the outcome keeps its
    // own.
    for (TableReport &table : report.tables)
        table.milliseconds = 0;
    return report.text(QStringLiteral("\n"));
}

TEST_F(ConversionRunTest, reportCountsEachTableAndKeepsEveryRefusedRow)
{
    MemoryTable unreadable = numbersTable(QStringLiteral("Broken"), 1);
    unreadable.readError = QStringLiteral("the table's pages are damaged");
    source->tables.append(unreadable);
    // The last figure is the number of rows expected in the source. Broken says 4 although its
    // in-memory table holds one row, which shows that the report uses the figure given here.
    settings.tables = {{QStringLiteral("Customers"), true, 2}, {QStringLiteral("Orders"), true, 8},
                       {QStringLiteral("Broken"), true, 4}, {QStringLiteral("Skipped"), false, 3}};
    destination->refusal = [](const QString &sql) -> std::optional<QString> {
        // Two of the eight rows are refused. Customers has a 'row 2' as well, but the prefix
        // limits the refusal to Orders.
        for (const char *row : {"'row 2'", "'row 7'"})
            if (sql.startsWith(QLatin1String("Insert into orders")) && sql.contains(QLatin1String(row)))
                return QStringLiteral("Check constraint\n'positive' failed");
        return std::nullopt;
    };
    settings.scenario = 0;
    settings.rejectsFile = folder.filePath(QStringLiteral("refused.sql"));

    const RunOutcome outcome = runNow();

    // Skipped is unchecked and appears nowhere, and its 3 rows are not in the total: 2 + 8 + 4 =
    // 14. Of these, 8 were written, 2 refused and 4 never read, which again makes 14.
    EXPECT_EQ(reportText(outcome.report).toStdString(),
              "Closing report\n"
              "Table            Source  Written  Refused  Not read  Seconds  Status\n"
              "Customers             2        2        0         0     0.00  converted\n"
              "Orders                8        6        2         0     0.00  failed\n"
              "Broken                4        0        0         4     0.00  failed\n"
              "Total: 3 tables      14        8        2         4     0.00  1 converted, 2 failed\n"
              "Refused rows: 2 kept in " + settings.rejectsFile.toStdString() + "\n");
    const TableReport &orders = outcome.report.tables.at(1);
    // Each row that was read is either written or refused, here 8 = 6 + 2; none may go missing
    // between the counts.
    EXPECT_EQ(orders.rowsRead, orders.rowsWritten + orders.rowsRefused);
    EXPECT_EQ(orders.firstRefusal, QStringLiteral("Check constraint 'positive' failed"));
    EXPECT_TRUE(outcome.log.contains(QStringLiteral("] 2 refused rows were kept in '%1'").arg(settings.rejectsFile)));

    QFile rejects(settings.rejectsFile);
    ASSERT_TRUE(rejects.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(rejects.readAll()).split(QStringLiteral("\r\n"));
    // Two lines for each refused row, a comment with the reason and then the statement, and an
    // empty string after the last line end: 2 * 2 + 1 = 5.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.at(0), QStringLiteral("-- Table 'Orders' refused this row: Check constraint 'positive' failed"));
    EXPECT_TRUE(lines.at(1).startsWith(QLatin1String("Insert into orders")) && lines.at(1).contains(QLatin1String("'row 2'"))
                && lines.at(1).endsWith(u';'));
    EXPECT_TRUE(lines.at(3).contains(QLatin1String("'row 7'")));
    EXPECT_EQ(lines.at(4), QString());
}

TEST_F(ConversionRunTest, cancelledTableIsIncompleteAndTheRestNotStarted)
{
    source->tables = {numbersTable(QStringLiteral("Customers"), 2), numbersTable(QStringLiteral("Orders"), 50),
                      numbersTable(QStringLiteral("Later"), 2)};
    // The row counts are given with the entries, so the report can tell what is missing from a
    // table that was cut short or never begun.
    settings.tables = {{QStringLiteral("Customers"), true, 2}, {QStringLiteral("Orders"), true, 50},
                       {QStringLiteral("Later"), true, 2}};
    settings.scenario = 2;
    int ordersRows = 0;
    observer.onStatement = [&](const QString &sql) {
        if (sql.startsWith(QLatin1String("Insert into orders")) && ++ordersRows == 3) {
            // As in the other cancelling test, the third insert into Orders arms the pump, and the
            // cancel follows when the converter next processes events.
            pump.hook = [&] {
                converter.EndProgress = VbTrue;
                observer.ExitConfirmed = true;
            };
        }
    };

    const RunOutcome outcome = runNow();

    const RunReport &report = outcome.report;
    ASSERT_EQ(report.tables.size(), 3);
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(report.tables.at(0).status, TableReport::Status::Converted);
    const TableReport &orders = report.tables.at(1);
    EXPECT_EQ(orders.status, TableReport::Status::Incomplete);
    EXPECT_EQ(orders.rowsRead, 3);
    EXPECT_EQ(orders.rowsWritten, 3);
    // The 50 rows announced less the 3 that were read.
    EXPECT_EQ(orders.rowsNotRead, 47);
    EXPECT_EQ(report.tables.at(2).status, TableReport::Status::NotStarted);
    EXPECT_EQ(report.tables.at(2).rowsInSource, 2);
    // failedFirst puts what needs attention at the top, and an unfinished table belongs there:
    // Orders comes before Customers, which was converted earlier.
    EXPECT_EQ(report.failedFirst().first().name, QStringLiteral("Orders"));
    EXPECT_TRUE(reportText(report).contains(QStringLiteral("1 converted, 1 incomplete, 1 not started")));
}

TEST_F(ConversionRunTest, jsonReportHoldsEveryTableAndTheTotals)
{
    settings.scenario = 1;
    // Only the structure is converted, which separates the rows a table has from the rows the run
    // was asked to bring over.
    settings.ChkNoData = 1;
    const RunOutcome outcome = runNow();

    const QJsonObject json = QJsonDocument::fromJson(outcome.report.json()).object();
    const QJsonArray tables = json.value(QStringLiteral("tables")).toArray();
    ASSERT_EQ(tables.size(), 2);
    const QJsonObject customers = tables.at(0).toObject();
    EXPECT_EQ(customers.value(QStringLiteral("name")).toString(), QStringLiteral("Customers"));
    EXPECT_EQ(customers.value(QStringLiteral("status")).toString(), QStringLiteral("converted"));
    EXPECT_FALSE(customers.value(QStringLiteral("withData")).toBool());
    // Structure only: the rows are counted in the source, none is owed.
    EXPECT_EQ(customers.value(QStringLiteral("rowsInSource")).toInt(), 2);
    EXPECT_EQ(customers.value(QStringLiteral("rowsNotRead")).toInt(), 0);
    // A missing reason is null in the JSON and not an empty string; the same goes for the rejects
    // file below.
    EXPECT_TRUE(customers.value(QStringLiteral("firstRefusal")).isNull());
    EXPECT_TRUE(customers.value(QStringLiteral("warnings")).toArray().isEmpty());
    EXPECT_EQ(customers.value(QStringLiteral("verification")).toObject().value(QStringLiteral("state")).toString(),
              QStringLiteral("not checked"));
    const QJsonObject totals = json.value(QStringLiteral("totals")).toObject();
    EXPECT_EQ(totals.value(QStringLiteral("tables")).toInt(), 2);
    EXPECT_EQ(totals.value(QStringLiteral("converted")).toInt(), 2);
    // 2 + 8 rows are counted in the source although none was converted.
    EXPECT_EQ(totals.value(QStringLiteral("rowsInSource")).toInt(), 10);
    EXPECT_EQ(json.value(QStringLiteral("dumpFile")).toString(), dumpPath());
    EXPECT_TRUE(json.value(QStringLiteral("rejectsFile")).isNull());
}

TEST_F(ConversionRunTest, rejectsFileTheUserNamedIsEmptiedEvenWhenNothingIsRefused)
{
    settings.scenario = 0;
    settings.rejectsFile = folder.filePath(QStringLiteral("named.sql"));
    // Marks the path as the user's own choice. The run then empties the file at once, so that rows
    // of an earlier run cannot be taken for this one's.
    settings.rejectsFileNamed = true;
    {
        QFile old(settings.rejectsFile);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("-- an earlier run's rows\r\n");
    }
    const RunOutcome outcome = runNow();
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(QFileInfo(settings.rejectsFile).size(), 0);
    // The named file is in the report even though no row was kept in it.
    EXPECT_EQ(outcome.report.rejectsFile, settings.rejectsFile);
    EXPECT_EQ(outcome.report.rowsKept, 0);

    // A file the user did not name appears only when a row is refused.
    const QString unnamed = folder.filePath(QStringLiteral("unnamed.sql"));
    settings.rejectsFile = unnamed;
    settings.rejectsFileNamed = false;
    // Run again with the same tables and no refusals: a path that was only a default leaves no
    // trace, either on disk or in the report.
    EXPECT_TRUE(runNow().report.rejectsFile.isEmpty());
    EXPECT_FALSE(QFile::exists(unnamed));
}

TEST_F(ConversionRunTest, rejectsNeverReplaceTheSourceAndTheRowsStayCounted)
{
    const QString sourceFile = folder.filePath(QStringLiteral("source.mdb"));
    {
        QFile file(sourceFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the only copy");
    }
    settings.TxtSourceDB = sourceFile;
    settings.scenario = 0;
    // The same path as the source, which the rejects file would replace if it were opened for
    // writing.
    settings.rejectsFile = sourceFile;
    destination->refusal = [](const QString &sql) -> std::optional<QString> {
        // Matches one of the eight rows of Orders, so the run has a row it would want to keep.
        if (sql.startsWith(QLatin1String("Insert into orders")) && sql.contains(QLatin1String("'row 1'")))
            return QStringLiteral("refused");
        return std::nullopt;
    };
    const RunOutcome outcome = runNow();
    QFile file(sourceFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("the only copy"));
    // The row is counted as refused even though it could not be kept.
    EXPECT_EQ(outcome.report.tables.at(1).rowsRefused, 1);
    EXPECT_TRUE(outcome.report.rejectsFile.isEmpty());
    EXPECT_TRUE(outcome.report.rejectsError.contains(QLatin1String("1 refused rows are counted but not kept")))
            << outcome.report.rejectsError.toStdString();
    EXPECT_TRUE(outcome.log.contains(outcome.report.rejectsError));
}

// With a script, the name is the script's with its last suffix replaced, in the script's folder,
// and the third argument plays no part. Without one, the source's name goes into the given folder,
// or beside the source when that is empty. Only the last suffix goes: north.wind.mdb gives
// north.wind.rejected.sql.
TEST(RejectsFile, defaultNameFollowsTheScriptElseTheSource)
{
    struct Case { const char *dump; const char *source; const char *folder; const char *expected; };
    const Case cases[] = {
            {"/out/nwind.sql", "/data/nwind.mdb", "/work", "/out/nwind.rejected.sql"},
            {"/out/script", "/data/nwind.mdb", "/work", "/out/script.rejected.sql"},
            {"", "/data/north.wind.mdb", "/work", "/work/north.wind.rejected.sql"},
            {"", "/data/nwind.mdb", "", "/data/nwind.rejected.sql"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RejectsFile::defaultPath(QString::fromUtf8(c.dump), QString::fromUtf8(c.source), QString::fromUtf8(c.folder)),
                  QString::fromUtf8(c.expected))
                << c.dump << " " << c.source;
}

} // namespace

TEST_F(ConversionRunTest, firstFailureLineIsWhereTheLogFirstTellsOfOne)
{
    // Nothing failed: no such line.
    settings.scenario = 1;
    // The value is an index into the lines of the log, counted from 0, so "none" has to be a
    // number that no line can have.
    EXPECT_EQ(runNow().firstFailureLine, -1);

    // A table that fails after one that did not, and another after it.
    MemoryTable unreadable = numbersTable(QStringLiteral("Broken"), 1);
    unreadable.readError = QStringLiteral("the table's pages are damaged");
    source->tables.append(unreadable);
    // Broken stands between a table that converts and one that fails later, so neither the first
    // nor the last table's line would be the right answer.
    settings.tables = {{QStringLiteral("Customers"), true}, {QStringLiteral("Broken"), true},
                       {QStringLiteral("Orders"), true}};
    destination->refusal = [](const QString &sql) -> std::optional<QString> {
        if (sql.startsWith(QLatin1String("Insert into orders")))
            return QStringLiteral("refused");
        return std::nullopt;
    };
    settings.scenario = 0;
    RunOutcome outcome = runNow();
    QStringList lines = logLines(outcome.log);
    // Both limits are asserted because the index is used in at() right below.
    ASSERT_GE(outcome.firstFailureLine, 0);
    ASSERT_LT(outcome.firstFailureLine, lines.size());
    EXPECT_TRUE(lines.at(outcome.firstFailureLine).startsWith(QLatin1String("[14:05:09] Table 'Broken' failed: ")))
            << outcome.log.toStdString();

    // The dump file that could not be created comes before any table.
    settings.TxtDestDumpFile = folder.filePath(QStringLiteral("no such folder/dump.sql"));
    // Both targets, so that the run goes on to the tables after the file's failure and there are
    // later failures that must not be chosen.
    settings.scenario = 2;
    outcome = runNow();
    // Split again, since the index belongs to the log of the second run.
    lines = logLines(outcome.log);
    ASSERT_GE(outcome.firstFailureLine, 0);
    EXPECT_TRUE(lines.at(outcome.firstFailureLine).contains(QLatin1String("Could not write the dump file")))
            << outcome.log.toStdString();
}
