// Rows that PostgreSQL and SQLite refuse: a trigger made by the test between
// the create statement and the first row refuses chosen rows, at the edges
// of the chunks and batches the rows travel in. Every refused row is counted
// and its own refusal described, every other row is in the table once with
// its value. Into PostgreSQL the rows travel by COPY, and only the rows next
// to a refused one, where the halving of a refused chunk ends, go as inserts.
#include "Fixtures.h"
#include "ReadBack.h"
#include "ServerLogin.h"

#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Connection.h"
#include "connectivity/access/DbError.h"
#include "connectivity/access/Recordset.h"
#include "converter/Converter.h"
#include "memory/MemoryDatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace {

const qint64 rowCount = 25000;
const QList<qint64> refusedIds{1, 10000, 10001, 20000, 25000};

class PreparingHolder : public CollectingHolder
{
public:
    std::function<void()> afterCreate;
    void ExecuteInfo(QString &StrSQL) override
    {
        CollectingHolder::ExecuteInfo(StrSQL);
        if (StrSQL.startsWith(QLatin1String("Create table ")) && afterCreate)
            afterCreate();
    }
};

qint64 number(Connection &connection, const QString &query)
{
    const QStringList rows = ReadBack::rowsOf(connection, query);
    return rows.isEmpty() ? -1 : rows.front().toLongLong();
}

QString refusedList()
{
    QStringList ids;
    for (const qint64 id : refusedIds)
        ids << QString::number(id);
    return ids.join(QLatin1Char(','));
}

std::shared_ptr<MemoryDatabase> refusalsSource()
{
    auto source = std::make_shared<MemoryDatabase>();
    MemoryTable table;
    table.name = QStringLiteral("Refusals");
    table.columns = {ColumnInfo{QStringLiteral("ID"), Ado::adInteger, 4, 0, 0},
                     ColumnInfo{QStringLiteral("Code"), Ado::adVarWChar, 20, 0, 0}};
    // Quotes, a tab and a backslash in every value, which COPY escapes.
    table.rowGenerator = [](qint64 i) { return QVariantList{qint32(i + 1), QStringLiteral("c'\t\\%1").arg(i + 1)}; };
    table.generatedRowCount = rowCount;
    source->tables.append(table);
    return source;
}

struct Outcome
{
    TableConversionResult result;
    qsizetype reported = 0;
    QString preparation;   // why the trigger could not be made
};

// Converts the refusals table into the converter's open destination, the
// trigger made by makeTrigger right after the create statement.
Outcome convert(Converter &conv, PreparingHolder &holder, const std::function<void(Connection &)> &makeTrigger)
{
    const QString sourceName = QStringLiteral("refusals-%1").arg(QCoreApplication::applicationPid());
    MemoryDatabase::publish(sourceName, refusalsSource());
    conv.SourceDB()->open(QStringLiteral("Provider=Tabvault.Memory;Data Source=") + sourceName);
    Outcome outcome;
    holder.afterCreate = [&] {
        try {
            makeTrigger(*conv.DestinationDB());
        } catch (const DbError &error) {
            outcome.preparation = error.description();
        }
    };
    outcome.result = conv.convertTable(QStringLiteral("Refusals"), VbTrue, VbTrue, VbFalse);
    outcome.reported = holder.reported.size();
    MemoryDatabase::withdraw(sourceName);
    return outcome;
}

// What every destination must show after the conversion. tab: the
// destination's expression for a tab character.
void expectExactAccounting(const Outcome &outcome, Connection &destination, qint32 otherStatements, const QString &tab)
{
    ASSERT_TRUE(outcome.preparation.isEmpty()) << outcome.preparation.toStdString();
    const TableConversionResult &result = outcome.result;
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.rowsRead, rowCount);
    EXPECT_EQ(result.statementsRefused, refusedIds.size());
    EXPECT_EQ(result.rowsWritten, rowCount - refusedIds.size());
    EXPECT_TRUE(result.firstRefusal.contains(QLatin1String("refused row 1"))) << result.firstRefusal.toStdString();
    EXPECT_EQ(result.statementsExecuted, otherStatements + rowCount);

    qint64 expectedSum = 0;
    for (qint64 id = 1; id <= rowCount; ++id)
        expectedSum += refusedIds.contains(id) ? 0 : id;
    EXPECT_EQ(number(destination, QStringLiteral("SELECT COUNT(*) FROM refusals")), rowCount - refusedIds.size());
    EXPECT_EQ(number(destination, QStringLiteral("SELECT COUNT(DISTINCT id) FROM refusals")), rowCount - refusedIds.size());
    EXPECT_EQ(number(destination, QStringLiteral("SELECT SUM(id) FROM refusals")), expectedSum);
    EXPECT_EQ(number(destination, QStringLiteral("SELECT COUNT(*) FROM refusals WHERE code <> 'c''' || %1 || '\\' || id")
                                          .arg(tab)),
              0);
    EXPECT_EQ(number(destination, QStringLiteral("SELECT COUNT(*) FROM refusals WHERE id IN (%1)").arg(refusedList())), 0);
}

TEST(PostgreSqlRefusedRows, areCountedExactlyAndTheOthersArriveByCopy)
{
    ServerLogin login("TABVAULT_TEST_PG");
    std::string why;
    READBACK_REQUIRE(login.isSet(&why), why);

    PreparingHolder holder;
    Converter conv(holder, holder);
    conv.setEventListener(&holder);
    conv.setDestinationKind(DestinationKind::PostgreSql);
    QString database = QStringLiteral("tv_refusals_%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(login.openNewDatabase(conv, holder.messages, database));

    // Each row that lands notes how it came; a refused chunk takes its notes
    // with it, so what is left tells how the rows on the server arrived.
    const Outcome outcome = convert(conv, holder, [](Connection &server) {
        server.execute(QStringLiteral("CREATE TABLE arrivals (id integer, way text)"));
        server.execute(QStringLiteral(
                "CREATE OR REPLACE FUNCTION refuse_some() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "IF NEW.id IN (%1) THEN RAISE EXCEPTION 'refused row %', NEW.id; END IF; "
                "INSERT INTO arrivals VALUES (NEW.id, CASE WHEN current_query() LIKE 'COPY%' THEN 'copy' ELSE 'insert' END); "
                "RETURN NEW; END $$")
                               .arg(refusedList()));
        server.execute(QStringLiteral("CREATE TRIGGER refuse_some BEFORE INSERT ON refusals FOR EACH ROW "
                                      "EXECUTE FUNCTION refuse_some()"));
    });
    Connection &server = *conv.DestinationDB();
    // Drop and create besides the rows.
    expectExactAccounting(outcome, server, 2, QStringLiteral("chr(9)"));
    EXPECT_EQ(outcome.reported, 2 + rowCount);

    const qint64 byInsert = number(server, QStringLiteral("SELECT COUNT(*) FROM arrivals WHERE way = 'insert'"));
    EXPECT_EQ(number(server, QStringLiteral("SELECT COUNT(*) FROM arrivals")), rowCount - refusedIds.size());
    // The halving ends beside each refused row: a handful of inserts each.
    EXPECT_GT(byInsert, 0);
    EXPECT_LE(byInsert, 2 * refusedIds.size());

    conv.DestinationDB()->close();
    QString maintenance = QStringLiteral("postgres");
    ASSERT_TRUE(isTrue(conv.OpenDestinationDB(login.host, login.user, login.password, login.port, maintenance)));
    login.dropDatabase(conv, database);
}

TEST(SqliteRefusedRows, areCountedExactlyAndTheOthersArriveInOneTransaction)
{
    PreparingHolder holder;
    Converter conv(holder, holder);
    conv.setEventListener(&holder);
    conv.setDestinationKind(DestinationKind::Sqlite);
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("refusals.db"));
    QString none;
    qint32 noPort = 0;
    ASSERT_TRUE(isTrue(conv.OpenDestinationDB(path, none, none, noPort, path)))
            << holder.messages.join(QLatin1Char('\n')).toStdString();
    conv.createDB(path);

    // RAISE takes a fixed text only: the first refused row has its own.
    const Outcome outcome = convert(conv, holder, [](Connection &file) {
        file.execute(QStringLiteral("CREATE TRIGGER refuse_first BEFORE INSERT ON refusals WHEN NEW.id = 1 "
                                    "BEGIN SELECT RAISE(ABORT, 'refused row 1'); END"));
        file.execute(QStringLiteral("CREATE TRIGGER refuse_some BEFORE INSERT ON refusals WHEN NEW.id IN (%1) AND NEW.id <> 1 "
                                    "BEGIN SELECT RAISE(ABORT, 'refused row'); END")
                             .arg(refusedList()));
    });
    // Drop, create, begin and commit besides the rows.
    expectExactAccounting(outcome, *conv.DestinationDB(), 4, QStringLiteral("char(9)"));
    EXPECT_EQ(outcome.reported, 4 + rowCount);
    EXPECT_EQ(holder.reported.at(2), QStringLiteral("BEGIN;"));
    EXPECT_EQ(holder.reported.back(), QStringLiteral("COMMIT;"));
}

TEST(SqliteRefusedRows, aTransactionSqliteRollsBackIsSaidAndNoRowOfItLands)
{
    PreparingHolder holder;
    Converter conv(holder, holder);
    conv.setEventListener(&holder);
    conv.setDestinationKind(DestinationKind::Sqlite);
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("full.db"));
    QString none;
    qint32 noPort = 0;
    ASSERT_TRUE(isTrue(conv.OpenDestinationDB(path, none, none, noPort, path)));
    conv.createDB(path);

    // The file may grow by a few hundred pages: it is full part way through
    // the rows, and SQLite then rolls back the whole transaction.
    const Outcome outcome = convert(conv, holder, [](Connection &file) {
        const qint64 pages = number(file, QStringLiteral("PRAGMA page_count"));
        file.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 40));
    });
    ASSERT_TRUE(outcome.preparation.isEmpty()) << outcome.preparation.toStdString();
    EXPECT_TRUE(outcome.result.failed());
    EXPECT_GT(outcome.result.statementsRefused, 0);
    EXPECT_TRUE(outcome.result.firstRefusal.contains(QLatin1String("rolled back the transaction")))
            << outcome.result.firstRefusal.toStdString();
    EXPECT_EQ(number(*conv.DestinationDB(), QStringLiteral("SELECT COUNT(*) FROM refusals")), 0);
}

} // namespace
