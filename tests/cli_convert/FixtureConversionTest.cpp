// Every Access file of the fixtures folder through `tabvault convert`: to a
// script in each dialect, straight into MariaDB, and the MySQL script loaded
// back with the mariadb client, which must give the same tables, rows and
// values as the direct conversion. mdbtools is the reference for what the
// files hold.
#include "MariaDbClient.h"
#include "TabvaultProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include "RequiredInCi.h"

// Test names and failures show a file name as text, not as bytes.
void PrintTo(const QString &value, std::ostream *out)
{
    *out << value.toStdString();
}

namespace {

// What a file needs or does, where it is not plainly readable.
struct FixtureFacts
{
    // Empty means that the file needs none; sourcePassword then leaves the variable out instead of
    // setting it to nothing.
    QString password;       // the database password
    // When set, SetUp asks for no tables or counts, and the conversion tests expect a refusal in
    // place of a result.
    bool unreadable = false;  // the reader cannot decrypt it
    // The user tables and their rows where mdbtools cannot read the file
    // (an encrypted one), as the fixtures' README gives them.
    QMap<QString, qint64> knownRows;
};

// The name must be spelled as fixtureFiles gives it, since that is the test parameter. A file not
// named here needs no password and takes its tables from mdbtools. So does password.mdb, which has
// a password but no known rows; only db2007-enc.accdb brings its own counts.
FixtureFacts factsOf(const QString &fileName)
{
    if (fileName == QLatin1String("password.mdb"))
        return {QStringLiteral("ucanaccess"), false, {}};
    if (fileName == QLatin1String("db2007-enc.accdb"))
        return {QStringLiteral("Test123"), false, {{QStringLiteral("Table1"), 1}}};
    return {};
}

QProcessEnvironment sourcePassword(const FixtureFacts &facts)
{
    QProcessEnvironment environment;
    if (!facts.password.isEmpty())
        environment.insert(QStringLiteral("TABVAULT_SOURCE_PASSWORD"), facts.password);
    return environment;
}

// Statements start lines, so an insert is a line that starts with one.
qint64 insertCount(const QByteArray &script)
{
    const QByteArray opening("Insert into ");
    // The first line has no line end before it, so the search below cannot see it. A script of two
    // inserts and nothing else counts 1 here and 1 there.
    qint64 count = script.startsWith(opening) ? 1 : 0;
    return count + script.count("\n" + opening);
}

// A file that cannot be opened reads as empty, so the callers see a script without inserts or a
// report without tables.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string text(const QString &s)
{
    return s.toStdString();
}

class FixtureConversion : public testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        file = TabvaultProcess::fixture(GetParam());
        // Has to come before the tables and counts, because both this method and rowCountOf choose
        // their source by the known rows.
        facts = factsOf(GetParam());
        if (!facts.unreadable) {
            // Known rows take the place of mdbtools completely: if there are any, their keys are
            // the table list, and mdbtools is not asked about the file.
            tables = facts.knownRows.isEmpty() ? TabvaultProcess::referenceTables(file) : facts.knownRows.keys();
            for (const QString &table : tables)
                totalRows += rowCountOf(table);
        }
    }

    // A table missing from the known rows gives -1, which no real count equals, so an unexpected
    // name fails the comparison instead of passing as an empty table. Names are matched with their
    // case, as "Table1".
    qint64 rowCountOf(const QString &table) const
    {
        return facts.knownRows.isEmpty() ? TabvaultProcess::referenceRowCount(file, table)
                                         : facts.knownRows.value(table, -1);
    }

    // The run read every table of the file: each is logged converted, and
    // nothing went to stderr but the note of a file without tables.
    void expectEveryTableConverted(const TabvaultResult &result) const
    {
        EXPECT_FALSE(result.crashed);
        EXPECT_EQ(result.exitCode, 0) << text(result.err);
        // The log line is matched to the letter, line end included, so a change of its wording in
        // the tool must be made here too.
        for (const QString &table : tables)
            EXPECT_TRUE(result.out.contains(QStringLiteral("] Table '%1' was successed converted\r\n").arg(table)))
                    << text(table) << "\n" << text(result.out);
        // A file without tables is still a success with exit 0: the note goes to stderr, and
        // stdout stays empty, without log or closing report.
        if (tables.isEmpty()) {
            EXPECT_TRUE(result.err.contains(QLatin1String("has no user tables"))) << text(result.err);
            EXPECT_TRUE(result.out.isEmpty());
        } else {
            EXPECT_TRUE(result.err.isEmpty()) << text(result.err);
            // The log ends with its elapsed time, then the closing report
            // has a line for each table, converted.
            EXPECT_TRUE(result.out.contains(QLatin1String(" s taken)\r\n\r\nClosing report\r\n"))) << text(result.out);
            // Cuts the log away, so that a table's name there cannot stand in for its missing line
            // in the report.
            const QString report = result.out.section(QStringLiteral("Closing report\r\n"), 1);
            // The name must open a line and be followed by a number, then "converted", with
            // "verified" or a dash after it at most. The dot does not match a line feed, so the
            // match stays within the table's own line. The name is escaped because it may hold
            // characters with a meaning in a pattern.
            for (const QString &table : tables)
                EXPECT_TRUE(report.contains(QRegularExpression(QStringLiteral("(^|\n)%1 +\\d+ .* converted"
                                                                              "( +(verified|-))?\r\n")
                                                                       .arg(QRegularExpression::escape(table)))))
                        << text(table) << "\n" << text(report);
        }
    }

    // Only the opening of the message is fixed, as the reason after it depends on the file. The
    // single line end keeps it to one line.
    void expectClearRefusal(const TabvaultResult &result) const
    {
        EXPECT_FALSE(result.crashed);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.startsWith(QLatin1String("tabvault convert: could not open the source '") + file))
                << text(result.err);
        EXPECT_EQ(result.err.count(QLatin1Char('\n')), 1) << text(result.err);
        EXPECT_TRUE(result.out.isEmpty());
    }

    QTemporaryDir folder;
    QString file;
    FixtureFacts facts;
    QStringList tables;
    qint64 totalRows = 0;
};

TEST_P(FixtureConversion, scriptInEachDialectHoldsEveryRow)
{
    for (const QString &dialect : {QStringLiteral("mssql"), QStringLiteral("mysql")}) {
        SCOPED_TRACE(text(dialect));
        const QString dump = folder.filePath(dialect + QStringLiteral(".sql"));
        const TabvaultResult result = TabvaultProcess::run(
                {QStringLiteral("convert"), file, QStringLiteral("--dump"), dump, QStringLiteral("--dialect"), dialect},
                sourcePassword(facts));
        if (facts.unreadable) {
            expectClearRefusal(result);
            // A refused source must not leave even an empty dump behind.
            EXPECT_FALSE(QFile::exists(dump));
            continue;
        }
        expectEveryTableConverted(result);
        const QByteArray script = readAll(dump);
        // Compares the sum over all tables, so it tells that a row is missing or doubled but not
        // in which table.
        EXPECT_EQ(insertCount(script), totalRows);
        // Decoding puts the replacement character in place of bytes that are not valid UTF-8, so
        // they do not come back the same: a lone FF byte returns as EF BF BD.
        EXPECT_EQ(QString::fromUtf8(script).toUtf8(), script) << "the script is not UTF-8";
        if (!tables.isEmpty()) {
            EXPECT_TRUE(script.endsWith(";\r\n"));
        }
    }
}

TEST_P(FixtureConversion, mariaDbGetsTheSameFromTheServerRunAndFromTheScript)
{
    const std::optional<MariaDbClient> server = MariaDbClient::fromEnvironment();
    if (!server)
        TABVAULT_SKIP_UNLESS_CI() << text(MariaDbClient::skipReason());
    // The run needs two passwords, one to open the source and one for the server; the script run
    // further down gets only the first.
    QProcessEnvironment environment = sourcePassword(facts);
    environment.insert(QStringLiteral("TABVAULT_SERVER_PASSWORD"), server->password);

    const QString direct = MariaDbClient::uniqueDatabase(GetParam() + QStringLiteral("_direct"));
    const TabvaultResult converted = TabvaultProcess::run(
            {QStringLiteral("convert"), file, QStringLiteral("--server"), server->serverArgument(direct)}, environment);
    if (facts.unreadable) {
        expectClearRefusal(converted);
        return;
    }
    expectEveryTableConverted(converted);
    if (tables.isEmpty())
        return;   // nothing was created, so there is nothing to compare

    const QString dump = folder.filePath(QStringLiteral("mysql.sql"));
    const TabvaultResult scripted = TabvaultProcess::run(
            {QStringLiteral("convert"), file, QStringLiteral("--dump"), dump, QStringLiteral("--dialect"),
             QStringLiteral("mysql")},
            sourcePassword(facts));
    expectEveryTableConverted(scripted);
    const QString loaded = MariaDbClient::uniqueDatabase(GetParam() + QStringLiteral("_loaded"));
    QString error;
    // Loading needs an existing database, while the direct run above got a name that this test
    // does not create.
    server->query(QStringLiteral("CREATE DATABASE %1").arg(MariaDbClient::identifier(loaded)), &error);
    ASSERT_TRUE(error.isEmpty()) << text(error);
    ASSERT_TRUE(server->load(loaded, dump, &error)) << text(error);

    // Saved queries may arrive as views beside the tables: the same in both.
    const auto tablesOf = [&](const QString &database, const char *type = "BASE TABLE") {
        QStringList names = server->query(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                                         "table_schema = '%1' AND table_type = '%2'")
                                                  .arg(database, QLatin1String(type)));
        names.sort();
        return names;
    };
    const QStringList directTables = tablesOf(direct);
    // Only the number is compared with the source, because the destination's names are in lower
    // case. The names themselves are compared between the two databases.
    EXPECT_EQ(directTables.size(), tables.size()) << text(directTables.join(u','));
    EXPECT_EQ(tablesOf(loaded), directTables);
    EXPECT_EQ(tablesOf(loaded, "VIEW"), tablesOf(direct, "VIEW"));

    for (const QString &table : tables) {
        SCOPED_TRACE(text(table));
        const QString name = MariaDbClient::identifier(table.toLower());
        const QStringList count = server->query(
                QStringLiteral("SELECT COUNT(*) FROM %1.%2").arg(MariaDbClient::identifier(direct), name), &error);
        // Fatal, since first() must not be called on the empty list that a failed query may give.
        ASSERT_EQ(count.size(), 1) << text(error);
        EXPECT_EQ(count.first().toLongLong(), rowCountOf(table));

        QStringList directRows = server->query(
                QStringLiteral("SELECT * FROM %1.%2").arg(MariaDbClient::identifier(direct), name), &error);
        ASSERT_TRUE(error.isEmpty()) << text(error);
        QStringList loadedRows = server->query(
                QStringLiteral("SELECT * FROM %1.%2").arg(MariaDbClient::identifier(loaded), name), &error);
        ASSERT_TRUE(error.isEmpty()) << text(error);
        // Without ORDER BY the server may return rows in a different order for each database.
        // Sorting the lines makes them comparable for a table without a key too, and repeated rows
        // still count, because duplicates stay in the lists.
        directRows.sort();
        loadedRows.sort();
        // Must hold before the loop, which uses one index for both lists.
        ASSERT_EQ(loadedRows.size(), directRows.size());
        // Stops at the first row that differs, so a shifted column does not report each row of a
        // large table.
        for (qsizetype i = 0; i < directRows.size(); ++i)
            ASSERT_EQ(text(loadedRows.at(i)), text(directRows.at(i))) << "row " << i << " of the sorted rows";
        // The server answers with a line for each table, its name and then its checksum. The names
        // differ by their database, so only the last field is compared.
        const QStringList checksums = server->query(QStringLiteral("CHECKSUM TABLE %1.%2, %3.%2")
                                                            .arg(MariaDbClient::identifier(direct), name,
                                                                 MariaDbClient::identifier(loaded)));
        ASSERT_EQ(checksums.size(), 2);
        EXPECT_EQ(checksums.at(0).section(u'\t', -1), checksums.at(1).section(u'\t', -1));
    }
    server->query(QStringLiteral("DROP DATABASE %1").arg(MariaDbClient::identifier(direct)));
    server->query(QStringLiteral("DROP DATABASE %1").arg(MariaDbClient::identifier(loaded)));
}

TEST_P(FixtureConversion, serverRunVerifiesEveryTable)
{
    const std::optional<MariaDbClient> server = MariaDbClient::fromEnvironment();
    if (!server) {
        TABVAULT_SKIP_UNLESS_CI() << text(MariaDbClient::skipReason());
    }
    // Comes after the server check and ends the test as passed, not skipped: for such a file there
    // is nothing to verify.
    if (facts.unreadable || tables.isEmpty())
        return;   // nothing is converted, so nothing can be verified
    QProcessEnvironment environment = sourcePassword(facts);
    environment.insert(QStringLiteral("TABVAULT_SERVER_PASSWORD"), server->password);
    const QString database = MariaDbClient::uniqueDatabase(GetParam() + QStringLiteral("_verified"));
    const QString report = folder.filePath(QStringLiteral("report.json"));
    const TabvaultResult result = TabvaultProcess::run({QStringLiteral("convert"), file, QStringLiteral("--server"),
                                                        server->serverArgument(database), QStringLiteral("--verify"),
                                                        QStringLiteral("--report"), report},
                                                       environment);
    expectEveryTableConverted(result);
    // A missing or malformed report becomes an empty object and so an empty table list. The size
    // check below then fails, since files without tables have already left the test.
    const QJsonObject json = QJsonDocument::fromJson(readAll(report)).object();
    const QJsonArray reported = json.value(QStringLiteral("tables")).toArray();
    ASSERT_EQ(reported.size(), tables.size());
    for (const QJsonValue &value : reported) {
        const QJsonObject table = value.toObject();
        const QString name = table.value(QStringLiteral("name")).toString();
        SCOPED_TRACE(text(name));
        // The report must use the source's own spelling of the name, not the lower-case one of the
        // destination; rowCountOf below depends on that as well.
        EXPECT_TRUE(tables.contains(name));
        EXPECT_EQ(table.value(QStringLiteral("status")).toString(), QStringLiteral("converted"));
        const QJsonObject verification = table.value(QStringLiteral("verification")).toObject();
        EXPECT_EQ(verification.value(QStringLiteral("state")).toString(), QStringLiteral("verified"))
                << text(QString::fromUtf8(QJsonDocument(verification).toJson()));
        // The rows read back as the source's and the rows written are each held against the
        // reference count, so two equal but wrong numbers do not pass.
        EXPECT_EQ(verification.value(QStringLiteral("sourceRows")).toInteger(), rowCountOf(name));
        EXPECT_EQ(table.value(QStringLiteral("rowsWritten")).toInteger(), rowCountOf(name));
    }
    EXPECT_EQ(json.value(QStringLiteral("totals")).toObject().value(QStringLiteral("verified")).toInt(), tables.size());
    server->query(QStringLiteral("DROP DATABASE %1").arg(MariaDbClient::identifier(database)));
}

// gtest allows only letters, digits and underscores in a test name, so "db2007-enc.accdb" becomes
// "db2007_enc_accdb". Names must stay distinct after this: two fixtures that differ only in
// punctuation would clash.
std::string testName(const testing::TestParamInfo<QString> &info)
{
    QString name = info.param;
    for (QChar &c : name)
        if (!c.isLetterOrNumber())
            c = u'_';
    return name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryFixture, FixtureConversion, testing::ValuesIn(TabvaultProcess::fixtureFiles()),
                         testName);
// Without fixtures the list above is empty, and gtest would report the suite as a failure of its
// own. This leaves the absent folder to the plain test below.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FixtureConversion);

// Not parameterized, so it runs even when the folder is empty and no conversion test exists that
// could report it.
TEST(FixturesFolder, isThereForTheEndToEndTests)
{
    if (TabvaultProcess::fixtureFiles().isEmpty())
        TABVAULT_SKIP_UNLESS_CI() << "no Access files in " << text(TabvaultProcess::fixturesDir())
                     << " (set TABVAULT_FIXTURES_DIR); the end-to-end conversions did not run";
    SUCCEED();
}

} // namespace
