// The proof a run ends with, end to end through `tabvault convert` and the
// test run's MariaDB: the closing report as JSON, the rows a server refuses
// kept in a file that loads once the cause is gone, and the verification that
// reads every table back.
#include "MariaDbClient.h"
#include "TabvaultProcess.h"

#include "RequiredInCi.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::string text(const QString &s)
{
    return s.toStdString();
}

QString nwind()
{
    return TabvaultProcess::fixture(QStringLiteral("nwind.mdb"));
}

// A file that cannot be opened reads as empty bytes, just as an empty file does. The failure then
// shows at the caller's check of the content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A missing or malformed report gives an empty object, in which a lookup yields 0 or an empty
// string. An expected 0 alone therefore does not prove that a report was written; the tests pair
// it with counts above 0 or with texts.
QJsonObject readReport(const QString &path)
{
    return QJsonDocument::fromJson(readAll(path)).object();
}

// Under CI a missing fixture or server is a failure, elsewhere a skip.
#define REQUIRE_SERVER_AND_FIXTURES(server)                                                                     \
    const std::optional<MariaDbClient> server = MariaDbClient::fromEnvironment();                              \
    if (!server || !QFile::exists(nwind())) {                                                                   \
        TABVAULT_SKIP_UNLESS_CI() << "no server or no nwind.mdb: " << text(MariaDbClient::skipReason());        \
    }

// Each test gets a temporary folder and a database name made for it, so that neither files nor
// tables of one test reach another. The tests run the converter through convert, with
// prepareShippers before it where the table must already exist with a condition of the test's own.
class ClosingReport : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // The password goes through the environment and not among the arguments. The source and the
    // server are the same for each run; the options of the test follow them. The folder is passed
    // along as well, and it is where the rejects file is looked for when a test names none.
    TabvaultResult convert(const MariaDbClient &server, const QStringList &options) const
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("TABVAULT_SERVER_PASSWORD"), server.password);
        return TabvaultProcess::run(QStringList{QStringLiteral("convert"), nwind(), QStringLiteral("--server"),
                                                server.serverArgument(database)}
                                            + options,
                                    environment, folder.path());
    }

    // Shippers converted once, then emptied, so that a second run with
    // --keep-tables loads into a table the test has prepared. Without the
    // design: MariaDB takes no CHECK on an AUTO_INCREMENT column.
    void prepareShippers(const MariaDbClient &server, const QString &preparation) const
    {
        const TabvaultResult first = convert(
                server, {QStringLiteral("--tables"), QStringLiteral("Shippers"), QStringLiteral("--no-design")});
        // An ASSERT returns from the function it stands in, which is why this helper gives nothing
        // back and puts the server's or the program's text into the failure message.
        ASSERT_EQ(first.exitCode, 0) << text(first.err);
        QString error;
        // Emptying comes before the preparation. A CHECK against shipper 2 could not be added
        // while that row is there, and rows left behind would collide by key with the second
        // run's.
        server.query(QStringLiteral("DELETE FROM %1.shippers").arg(MariaDbClient::identifier(database)), &error);
        ASSERT_TRUE(error.isEmpty()) << text(error);
        // USE comes first so that the preparation can name the table without its database.
        server.query(QStringLiteral("USE %1; %2").arg(MariaDbClient::identifier(database), preparation), &error);
        ASSERT_TRUE(error.isEmpty()) << text(error);
    }

    // Runs after a failed or skipped test as well, when the database may not have been made yet:
    // hence IF EXISTS. Without a server there is nothing to drop.
    void TearDown() override
    {
        if (const std::optional<MariaDbClient> server = MariaDbClient::fromEnvironment())
            server->query(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(MariaDbClient::identifier(database)));
    }

    QTemporaryDir folder;
    // gtest builds a new fixture object for each test, so this initialiser gives each one a name
    // of its own.
    QString database = MariaDbClient::uniqueDatabase(QStringLiteral("report"));
};

// Follows one refused row through the places it must show up in. The CHECK turns shipper 2 away,
// so 1 of 3 rows is refused; the report, the console text and the kept file must agree on that.
// Then the constraint is dropped and the file loaded, and the table must hold 1, 2 and 3.
TEST_F(ClosingReport, refusedRowIsKeptOnceAndLoadsAfterItsCauseIsRemoved)
{
    REQUIRE_SERVER_AND_FIXTURES(server);
    prepareShippers(*server, QStringLiteral("ALTER TABLE shippers ADD CONSTRAINT no_second CHECK (shipperid <> 2)"));
    const QString rejects = folder.filePath(QStringLiteral("kept.sql"));
    const QString report = folder.filePath(QStringLiteral("report.json"));
    const TabvaultResult result = convert(*server, {QStringLiteral("--tables"), QStringLiteral("Shippers"),
                                                    QStringLiteral("--keep-tables"), QStringLiteral("--rejects"),
                                                    rejects, QStringLiteral("--report"), report});
    EXPECT_EQ(result.exitCode, 1) << text(result.out);

    const QJsonObject json = readReport(report);
    const QJsonObject shippers = json.value(QStringLiteral("tables")).toArray().at(0).toObject();
    EXPECT_EQ(shippers.value(QStringLiteral("name")).toString(), QStringLiteral("Shippers"));
    // One refused row is enough to make the whole table failed, though its other two rows arrived.
    EXPECT_EQ(shippers.value(QStringLiteral("status")).toString(), QStringLiteral("failed"));
    EXPECT_EQ(shippers.value(QStringLiteral("rowsInSource")).toInteger(), 3);
    // The counts account for the source's rows: 2 written, 1 refused and 0 not read make the 3 in
    // the source.
    EXPECT_EQ(shippers.value(QStringLiteral("rowsWritten")).toInteger(), 2);
    EXPECT_EQ(shippers.value(QStringLiteral("rowsRefused")).toInteger(), 1);
    EXPECT_EQ(shippers.value(QStringLiteral("rowsNotRead")).toInteger(), 0);
    // The wording is the server's own, so only its presence is checked here.
    EXPECT_FALSE(shippers.value(QStringLiteral("firstRefusal")).toString().isEmpty());
    EXPECT_EQ(json.value(QStringLiteral("rejectsFile")).toString(), rejects);
    EXPECT_EQ(json.value(QStringLiteral("rowsKept")).toInteger(), 1);
    EXPECT_TRUE(result.out.contains(QStringLiteral("Refused rows: 1 kept in %1\r\n").arg(rejects))) << text(result.out);

    // One comment line with the table and the server's reason, then the row's insert.
    const QStringList lines = QString::fromUtf8(readAll(rejects)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Stops the test here if the count is wrong, since at(0) and at(1) below need both lines to
    // exist. The empty piece after the last line end has been skipped by the split.
    ASSERT_EQ(lines.size(), 2) << text(lines.join(u'\n'));
    EXPECT_TRUE(lines.at(0).startsWith(QLatin1String("-- Table 'Shippers' refused this row: "))) << text(lines.at(0));
    EXPECT_TRUE(lines.at(0).contains(QLatin1String("no_second"))) << text(lines.at(0));
    // Into a kept table the rows name their columns, and so does the kept row.
    EXPECT_TRUE(lines.at(1).startsWith(QLatin1String("Insert into shippers(shipperid,companyname,phone) values('2',")))
            << text(lines.at(1));

    QString error;
    // The constraint has to go before the file is loaded, or it would refuse the kept row a second
    // time.
    server->query(QStringLiteral("ALTER TABLE %1.shippers DROP CONSTRAINT no_second").arg(MariaDbClient::identifier(database)),
                  &error);
    ASSERT_TRUE(error.isEmpty()) << text(error);
    ASSERT_TRUE(server->load(database, rejects, &error)) << text(error);
    // Sorted by the key, since shipper 2 arrives after the other two and a bare SELECT promises no
    // order.
    EXPECT_EQ(server->query(QStringLiteral("SELECT shipperid FROM %1.shippers ORDER BY 1").arg(MariaDbClient::identifier(database))),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

// The trigger rewrites the phone of shipper 2 during its insert. The server therefore takes all 3
// rows and refuses none, and only reading the table back can show that one of them is not what was
// sent.
TEST_F(ClosingReport, verificationFindsARowTheServerChanged)
{
    REQUIRE_SERVER_AND_FIXTURES(server);
    prepareShippers(*server, QStringLiteral("CREATE TRIGGER alter_second BEFORE INSERT ON shippers FOR EACH ROW "
                                            "SET NEW.phone = IF(NEW.shipperid = 2, 'changed', NEW.phone)"));
    const QString report = folder.filePath(QStringLiteral("report.json"));
    const TabvaultResult result = convert(*server, {QStringLiteral("--tables"), QStringLiteral("Shippers"),
                                                    QStringLiteral("--keep-tables"), QStringLiteral("--verify"),
                                                    QStringLiteral("--report"), report});
    EXPECT_EQ(result.exitCode, 1);
    const QJsonObject shippers = readReport(report).value(QStringLiteral("tables")).toArray().at(0).toObject();
    EXPECT_EQ(shippers.value(QStringLiteral("rowsWritten")).toInteger(), 3);
    EXPECT_EQ(shippers.value(QStringLiteral("rowsRefused")).toInteger(), 0);
    const QJsonObject verification = shippers.value(QStringLiteral("verification")).toObject();
    EXPECT_EQ(verification.value(QStringLiteral("state")).toString(), QStringLiteral("differs"));
    EXPECT_EQ(verification.value(QStringLiteral("sourceRows")).toInteger(), 3);
    EXPECT_EQ(verification.value(QStringLiteral("serverRows")).toInteger(), 3);
    // A changed row counts once on each side: the source's row 2 is missing on the server, and the
    // server's row 2 is extra to the source. The totals stay at 3 and 3, so comparing row counts
    // alone would find nothing. The console line gives this pair as 1 row.
    EXPECT_EQ(verification.value(QStringLiteral("rowsMissing")).toInteger(), 1);
    EXPECT_EQ(verification.value(QStringLiteral("rowsExtra")).toInteger(), 1);
    // The difference fails the table though its rows were all written, which is also why the run
    // ends with 1.
    EXPECT_EQ(shippers.value(QStringLiteral("status")).toString(), QStringLiteral("failed"));
    EXPECT_TRUE(shippers.value(QStringLiteral("failure")).toString().contains(QLatin1String("differs from the source")));
    EXPECT_TRUE(result.out.contains(QLatin1String("  differs: 1 rows\r\n"))) << text(result.out);
}

TEST_F(ClosingReport, keptTableIsVerifiedWithTheRowsItHeldBefore)
{
    REQUIRE_SERVER_AND_FIXTURES(server);
    // Without the design: MariaDB keeps the key of an AUTO_INCREMENT column.
    const TabvaultResult first = convert(
            *server, {QStringLiteral("--tables"), QStringLiteral("Shippers"), QStringLiteral("--no-design")});
    ASSERT_EQ(first.exitCode, 0) << text(first.err);
    QString error;
    // With the key in place the second load of shippers 1 to 3 would be refused as duplicates.
    server->query(QStringLiteral("ALTER TABLE %1.shippers DROP PRIMARY KEY").arg(MariaDbClient::identifier(database)), &error);
    ASSERT_TRUE(error.isEmpty()) << text(error);
    // Loaded a second time into the same table, now without its key: it
    // holds each row twice, which is what the source and the table's earlier
    // rows make together.
    const QString report = folder.filePath(QStringLiteral("report.json"));
    // The result of the run is not looked at; the report and the count on the server decide.
    convert(*server, {QStringLiteral("--tables"), QStringLiteral("Shippers"), QStringLiteral("--keep-tables"),
                      QStringLiteral("--verify"), QStringLiteral("--report"), report});
    const QJsonObject shippers = readReport(report).value(QStringLiteral("tables")).toArray().at(0).toObject();
    const QJsonObject verification = shippers.value(QStringLiteral("verification")).toObject();
    EXPECT_EQ(verification.value(QStringLiteral("state")).toString(), QStringLiteral("verified"))
            << QJsonDocument(verification).toJson().toStdString();
    EXPECT_EQ(verification.value(QStringLiteral("sourceRows")).toInteger(), 3);
    // The rows from before are left out of this figure: the table holds 6, 3 of them from the
    // first load, and 3 are set against the source's 3.
    EXPECT_EQ(verification.value(QStringLiteral("serverRows")).toInteger(), 3);
    EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM %1.shippers").arg(MariaDbClient::identifier(database))),
              QStringList{QStringLiteral("6")});
}

// With no --rejects given, the file takes its name from the source, nwind.rejected.sql, in the
// run's folder. The first run has nothing refused and must leave no such file; the second loses
// shipper 3 to a CHECK and must write it.
TEST_F(ClosingReport, rejectsFileByDefaultOnlyWhenARowIsRefused)
{
    REQUIRE_SERVER_AND_FIXTURES(server);
    // Without the design: MariaDB takes no CHECK on an AUTO_INCREMENT column.
    const TabvaultResult clean = convert(
            *server, {QStringLiteral("--tables"), QStringLiteral("Shippers"), QStringLiteral("--no-design")});
    EXPECT_EQ(clean.exitCode, 0) << text(clean.err);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("nwind.rejected.sql"))));

    QString error;
    // The order counts: the rows are deleted before the CHECK is added, since the shipper 3
    // already there would break it.
    server->query(QStringLiteral("USE %1; DELETE FROM shippers; ALTER TABLE shippers ADD CONSTRAINT no_third CHECK (shipperid <> 3)")
                          .arg(MariaDbClient::identifier(database)),
                  &error);
    ASSERT_TRUE(error.isEmpty()) << text(error);
    const TabvaultResult refused = convert(*server, {QStringLiteral("--tables"), QStringLiteral("Shippers"),
                                                     QStringLiteral("--keep-tables")});
    EXPECT_EQ(refused.exitCode, 1);
    const QByteArray kept = readAll(folder.filePath(QStringLiteral("nwind.rejected.sql")));
    // The line break in front ties the match to the start of a line, so that an insert quoted
    // inside a comment line would not count. The text stops after the key, which leaves the other
    // values open.
    EXPECT_EQ(kept.count("\nInsert into shippers(shipperid,companyname,phone) values('3',"), 1) << kept.data();
    EXPECT_TRUE(refused.out.contains(QStringLiteral("] 1 refused rows were kept in '%1'")
                                             .arg(folder.filePath(QStringLiteral("nwind.rejected.sql")))))
            << text(refused.out);
}

// Needs no server, since the run writes a script; the figures come from the report alone.
TEST(ClosingReportOfAScript, countsTheRowsATableHoldsWhereItsDefinitionCountsFewer)
{
    const QString file = QDir(TabvaultProcess::fixturesDir()).filePath(QStringLiteral("kinds/calcFieldTestV2010.accdb"));
    if (!QFile::exists(file)) {
        TABVAULT_SKIP_UNLESS_CI() << "no " << text(file);
    }
    QTemporaryDir folder;
    const QString report = folder.filePath(QStringLiteral("report.json"));
    const TabvaultResult result = TabvaultProcess::run({QStringLiteral("convert"), file, QStringLiteral("--dump"),
                                                        folder.filePath(QStringLiteral("out.sql")),
                                                        QStringLiteral("--report"), report});
    EXPECT_EQ(result.exitCode, 0) << text(result.err);
    const QJsonObject table = readReport(report).value(QStringLiteral("tables")).toArray().at(0).toObject();
    // The definition says 3; the table holds 4, all of them read and written.
    EXPECT_EQ(table.value(QStringLiteral("rowsInSource")).toInteger(), 4);
    EXPECT_EQ(table.value(QStringLiteral("rowsRead")).toInteger(), 4);
    EXPECT_EQ(table.value(QStringLiteral("rowsWritten")).toInteger(), 4);
    EXPECT_EQ(table.value(QStringLiteral("rowsNotRead")).toInteger(), 0);
    // Warnings are in the report while the run ended with 0: a warning does not fail a table.
    EXPECT_FALSE(table.value(QStringLiteral("warnings")).toArray().isEmpty());
}

} // namespace
