// `tabvault convert --keep-case` on nwind.mdb: the tables and columns arrive
// on the test run's MariaDB named exactly as mdbtools, an independent reader,
// names them, and every statement of the run agrees with those names (the
// design, the foreign keys, the read-back of --verify, the check of a kept
// table); the scripts of every dialect name the same, and the SQL Server one
// passes the strict checker. The default, lower case, is pinned by the other
// end-to-end tests.
#include "MariaDbClient.h"
#include "ServerVariables.h"
#include "TabvaultProcess.h"
#include "tsqlcheck/TsqlCheck.h"

#include "RequiredInCi.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Converts Access fixtures with --keep-case and compares the names that come out with an outside
// reading of the same file, or with literals where a single name matters. One test looks into
// MariaDB's information_schema and then runs again into a table that was kept; another relies on
// the program's own --verify summary for further server and fixture pairs; the last searches the
// script of each dialect. The fixture class supplies nwind.mdb and a temporary folder, and the
// last test reads one of its scripts again after the loop that wrote them.
std::string text(const QString &s)
{
    return s.toStdString();
}

// Gives an empty string when the file cannot be opened, so a missing script shows up as a failed
// search in the caller.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A table's column names as mdb-export writes them in its header line.
QString referenceColumns(const QString &file, const QString &table)
{
    QProcess process;
    process.start(QStringLiteral("mdb-export"), {file, table});
    process.waitForFinished(60000);
    // Keeps the header line alone. Names are then stripped of their double quotes and joined by
    // bare commas, the form GROUP_CONCAT returns: A,"B C" becomes A,B C. Without output the result
    // is empty.
    const QString header = QString::fromUtf8(process.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
    QStringList columns = header.split(QLatin1Char(','));
    for (QString &column : columns)
        column.remove(QLatin1Char('"'));
    return columns.join(QLatin1Char(','));
}

// Prepares what the nwind.mdb tests share. gtest does not run a test body after a fatal failure or
// a skip in SetUp, so the tests use the file and folder without checking them again.
class KeepCase : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        file = TabvaultProcess::fixture(QStringLiteral("nwind.mdb"));
        if (!QFile::exists(file)) {
            TABVAULT_SKIP_UNLESS_CI() << "nwind.mdb is missing from " << text(TabvaultProcess::fixturesDir());
        }
    }

    // gtest builds a new fixture object for each test, so scripts of one test are not seen by
    // another, and the folder goes away with the object.
    QTemporaryDir folder;
    QString file;
};

TEST_F(KeepCase, namesArriveOnMariaDbAsAccessHasThemAndEveryTableVerifies)
{
    std::optional<MariaDbClient> server = MariaDbClient::fromEnvironment();
    REQUIRE_TEST_SERVER(server, text(MariaDbClient::skipReason()));
    const QProcessEnvironment environment = server->passwordEnvironment();
    const QString database = MariaDbClient::uniqueDatabase(QStringLiteral("nwind_case"));
    const TabvaultResult run = TabvaultProcess::run({QStringLiteral("convert"), file, QStringLiteral("--keep-case"),
                                                     QStringLiteral("--verify"), QStringLiteral("--server"),
                                                     server->serverArgument(database)},
                                                    environment);
    ASSERT_EQ(run.exitCode, 0) << text(run.err) << text(run.out);
    const QStringList tables = TabvaultProcess::referenceTables(file);
    // Fatal, because the loop over these tables would check nothing if the reader returned an
    // empty list.
    ASSERT_EQ(tables.size(), 9);
    EXPECT_TRUE(run.out.contains(QLatin1String("Total: 9 tables"))) << text(run.out);
    EXPECT_TRUE(run.out.contains(QLatin1String("9 verified, 0 differ"))) << text(run.out);
    // The closing \r\n pins the end of the line, so a remark added after the count would fail
    // here.
    EXPECT_TRUE(run.out.contains(QLatin1String("] Relationships: 7 of 7 created as foreign keys\r\n"))) << text(run.out);

    // Compared as bytes: the server tells these names apart by case.
    QStringList arrived = server->query(QStringLiteral("SELECT CAST(table_name AS BINARY) FROM information_schema.tables "
                                                       "WHERE table_schema = '%1' AND table_type = 'BASE TABLE'").arg(database));
    QStringList expected = tables;
    // The query sets no order and the reader has its own, so both lists are sorted the same way
    // here. The sort works in place, which is why expected is a copy.
    arrived.sort();
    expected.sort();
    EXPECT_EQ(arrived, expected);
    for (const QString &table : tables) {
        SCOPED_TRACE(text(table));
        // Folds a table's columns into one row, in table order. The cast in the condition makes
        // the comparison exact, as information_schema compares names without regard to case. An
        // apostrophe in a table name is doubled to stay inside the SQL literal.
        const QString sql = QStringLiteral("SELECT GROUP_CONCAT(CAST(column_name AS BINARY) ORDER BY ordinal_position) "
                                           "FROM information_schema.columns WHERE table_schema = '%1' AND "
                                           "CAST(table_name AS BINARY) = '%2'")
                                    .arg(database, QString(table).replace(QLatin1Char('\''), QStringLiteral("''")));
        EXPECT_EQ(server->query(sql), QStringList{referenceColumns(file, table)});
    }
    // Written out as a literal, so for this table the check does not depend on how
    // referenceColumns reads the header.
    EXPECT_EQ(server->query(QStringLiteral("SELECT GROUP_CONCAT(CAST(column_name AS BINARY) ORDER BY ordinal_position) "
                                           "FROM information_schema.columns WHERE table_schema = '%1' AND "
                                           "CAST(table_name AS BINARY) = 'Order Details'").arg(database)),
              QStringList{"OrderID,ProductID,UnitPrice,Quantity,Discount"});
    // Looks at the other end of a foreign key: ShipVia in Orders must point to Shippers.ShipperID,
    // with the case of both referenced names intact.
    EXPECT_EQ(server->query(QStringLiteral("SELECT CAST(CONCAT(referenced_table_name, '.', referenced_column_name) AS BINARY) "
                                           "FROM information_schema.key_column_usage WHERE table_schema = '%1' AND "
                                           "CAST(table_name AS BINARY) = 'Orders' AND column_name = 'ShipVia'").arg(database)),
              QStringList{"Shippers.ShipperID"});
    // The counter must sit on the column under its kept name, and on that column alone, since the
    // list has one entry.
    EXPECT_EQ(server->query(QStringLiteral("SELECT CAST(column_name AS BINARY) FROM information_schema.columns "
                                           "WHERE table_schema = '%1' AND CAST(table_name AS BINARY) = 'Shippers' "
                                           "AND extra LIKE '%auto_increment%'").arg(database)),
              QStringList{"ShipperID"});

    // A kept table is found by its name as it stands: its rows, emptied on
    // the server, come again into it and verify.
    QString error;
    // Emptying the table first gives the later row count its meaning: with the old rows still
    // there it would match even if the second run wrote nothing. The error is checked for the same
    // reason.
    server->query(QStringLiteral("DELETE FROM %1.`Order Details`").arg(MariaDbClient::identifier(database)), &error);
    ASSERT_TRUE(error.isEmpty()) << text(error);
    // Limited to one table, hence "1 verified" below where the first run had 9.
    const TabvaultResult kept = TabvaultProcess::run(
            {QStringLiteral("convert"), file, QStringLiteral("--keep-case"), QStringLiteral("--keep-tables"),
             QStringLiteral("--verify"), QStringLiteral("--tables"), QStringLiteral("Order Details"),
             QStringLiteral("--server"), server->serverArgument(database)},
            environment);
    ASSERT_EQ(kept.exitCode, 0) << text(kept.err) << text(kept.out);
    EXPECT_TRUE(kept.out.contains(QLatin1String("1 verified, 0 differ"))) << text(kept.out);
    EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM %1.`Order Details`").arg(MariaDbClient::identifier(database))),
              QStringList{QString::number(TabvaultProcess::referenceRowCount(file, QStringLiteral("Order Details")))});
    // Still 9 tables: had the run looked for the kept table under another case and missed it, a
    // newly created one would make it 10.
    EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = '%1' "
                                           "AND table_type = 'BASE TABLE'")
                                    .arg(database)),
              QStringList{"9"});
    server->query(QStringLiteral("DROP DATABASE %1").arg(MariaDbClient::identifier(database)));
}

// The read-back of --verify names each table and column as the run created
// it, quoted where the server would fold it: a name that lost its case would
// not be found. The content tables of complex columns and their keys to the
// parent take the same names.
TEST(KeepCaseRuns, everyTableVerifiesOnEachServer)
{
    // The total is used twice: as text to find in the output, and as the source of the table count
    // that the summary must repeat.
    struct Case
    {
        const char *fixture;
        const char *server;   // mysql or postgresql
        const char *total;
        const char *relationships;
    };
    // MariaDB already has nwind.mdb in the test above, so here that file goes to PostgreSQL and
    // the one with complex columns to MariaDB. The relationship line fixes both numbers, so 3 of 5
    // fails if more or fewer are created.
    const Case cases[] = {
            {"nwind.mdb", "postgresql", "Total: 9 tables", "] Relationships: 7 of 7 created as foreign keys\r\n"},
            {"kinds/complexDataTestV2010.accdb", "mysql", "Total: 4 tables", "] Relationships: 3 of 5 created as foreign keys\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        SCOPED_TRACE(c.server);
        const QString file = TabvaultProcess::fixture(QString::fromLatin1(c.fixture));
        if (!QFile::exists(file)) {
            TABVAULT_SKIP_UNLESS_CI() << c.fixture << " is missing from " << text(TabvaultProcess::fixturesDir());
        }
        const bool postgreSql = QLatin1String(c.server) == QLatin1String("postgresql");
        const ServerVariables destination(c.server);
        REQUIRE_TEST_SERVER(destination.isSet(), destination.missing());
        const QString database = MariaDbClient::uniqueDatabase(QStringLiteral("case_runs"));
        const QProcessEnvironment environment = destination.passwordEnvironment();
        const QString server = destination.serverArgument(database);
        const TabvaultResult run = TabvaultProcess::run({QStringLiteral("convert"), file, QStringLiteral("--keep-case"),
                                                         QStringLiteral("--verify"), QStringLiteral("--server"), server},
                                                        environment);
        ASSERT_EQ(run.exitCode, 0) << text(run.err) << text(run.out);
        // The rest of the summary line after the expected total. If the total is not in the
        // output, section returns an empty string, which the next check reports.
        const QString total = run.out.section(QLatin1String(c.total), 1).section(QLatin1Char('\n'), 0, 0);
        EXPECT_FALSE(total.isEmpty()) << text(run.out);
        // Second word of the total: "Total: 9 tables" gives 9. arg puts it in both places of the
        // pattern, so the line must hold "9 converted  9 verified, 0 differ", with two spaces
        // between the halves.
        const QString tables = QString::fromLatin1(c.total).section(QLatin1Char(' '), 1, 1);
        EXPECT_TRUE(total.contains(QStringLiteral("%1 converted  %1 verified, 0 differ").arg(tables))) << text(run.out);
        EXPECT_TRUE(run.out.contains(QLatin1String(c.relationships))) << text(run.out);
        // The counters too: each is found by its column's name as it is.
        EXPECT_FALSE(run.out.contains(QLatin1String("refused by the server"))) << text(run.out);
        // MariaDbClient speaks to MariaDB, so the drop applies to the mysql case.
        if (!postgreSql) {
            if (std::optional<MariaDbClient> client = MariaDbClient::fromEnvironment())
                client->query(QStringLiteral("DROP DATABASE %1").arg(MariaDbClient::identifier(database)));
        }
    }
}

TEST_F(KeepCase, everyDialectsScriptNamesTheSameAndSqlServersPassesTheChecker)
{
    struct Case
    {
        const char *dialect;
        const char *create;       // the start of the create statement of 'Order Details'
        const char *foreignKey;   // how a relationship names its tables and columns
    };
    // The space in Order Details forces quotes in all four dialects, in the style of each. OrderID
    // is quoted for PostgreSQL alone, which would fold it to lower case. SQLite's key starts at
    // CONSTRAINT with no ALTER TABLE, because it takes foreign keys inside the create statement.
    // In constraint names the space becomes an underscore.
    const Case cases[] = {
            {"mssql", "Create table [Order Details]( OrderID int NOT NULL ",
             "ALTER TABLE [Order Details] ADD CONSTRAINT fk_OrdersOrder_Details FOREIGN KEY (OrderID) REFERENCES Orders (OrderID)"},
            {"mysql", "Create table `Order Details`( OrderID int NOT NULL ",
             "ALTER TABLE `Order Details` ADD CONSTRAINT fk_OrdersOrder_Details FOREIGN KEY (OrderID) REFERENCES Orders (OrderID)"},
            {"postgresql", "Create table \"Order Details\"( \"OrderID\" integer NOT NULL ",
             "ALTER TABLE \"Order Details\" ADD CONSTRAINT \"fk_OrdersOrder_Details\" FOREIGN KEY (\"OrderID\") "
             "REFERENCES \"Orders\" (\"OrderID\")"},
            {"sqlite", "Create table \"Order Details\"( OrderID integer NOT NULL ",
             "CONSTRAINT fk_OrdersOrder_Details FOREIGN KEY (OrderID) REFERENCES Orders (OrderID)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dialect);
        const QString script = folder.filePath(QStringLiteral("%1.sql").arg(QLatin1String(c.dialect)));
        const TabvaultResult run = TabvaultProcess::run({QStringLiteral("convert"), file, QStringLiteral("--keep-case"),
                                                         QStringLiteral("--dialect"), QLatin1String(c.dialect),
                                                         QStringLiteral("--dump"), script});
        ASSERT_EQ(run.exitCode, 0) << text(run.err);
        const QString sql = readText(script);
        EXPECT_TRUE(sql.contains(QLatin1String(c.create))) << text(sql.left(3000));
        EXPECT_TRUE(sql.contains(QLatin1String(c.foreignKey))) << text(sql.left(3000));
        // contains respects case by default, so this finds the lower-case form alone. It catches a
        // stray statement elsewhere in the script that the two searches above would not notice.
        EXPECT_FALSE(sql.contains(QLatin1String("order details"))) << c.dialect;
    }
    // Written by the mssql round of the loop above, so these checks have to follow it.
    const QString sqlServer = readText(folder.filePath(QStringLiteral("mssql.sql")));
    // Needs fromUtf8 because of the ä in Umsätze: read as Latin-1, its two bytes would become two
    // characters and the search would not match.
    EXPECT_TRUE(sqlServer.contains(QString::fromUtf8(
            "EXEC sp_addextendedproperty @name = N'MS_Description', @value = N'Unique order number.', "
            "@level0type = N'SCHEMA', @level0name = N'dbo', @level1type = N'TABLE', @level1name = N'Umsätze', "
            "@level2type = N'COLUMN', @level2name = N'OrderID';")));
    EXPECT_TRUE(sqlServer.contains(QLatin1String("SET IDENTITY_INSERT Shippers ON;")));
    // The table keeps its space inside brackets, while the constraint's name is built with an
    // underscore: ck_Order_Details_Discount.
    EXPECT_TRUE(sqlServer.contains(
            QLatin1String("ALTER TABLE [Order Details] ADD CONSTRAINT ck_Order_Details_Discount CHECK (Discount BETWEEN 0 AND 1);")));
    // The searches above look at single statements; the checker gets the whole script.
    const TsqlCheckResult check = TsqlCheck::checkFile(folder.filePath(QStringLiteral("mssql.sql")));
    EXPECT_TRUE(check.passed()) << text(check.output);
}

} // namespace
