// Descending index columns keep their order: binIdxTestV2010.accdb has an
// ascending and a descending index on binary columns, compIndexTestV2000.mdb
// a descending one on a number (mdb-schema shows both as DESC). Each
// dialect's script writes the order, SQL Server's passes the strict checker,
// and MariaDB, PostgreSQL and SQLite keep it in their catalogues.
#include "MariaDbClient.h"
#include "ServerVariables.h"
#include "TabvaultProcess.h"
#include "tsqlcheck/TsqlCheck.h"

#include "RequiredInCi.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Starts the converter as a child process on two Access fixtures and checks the result from two
// sides: as statements in a written script, and as rows read back from a database catalogue. The
// script test walks a table of dialects with their exact expected statements. The catalogue test
// takes both fixtures through SQLite, MariaDB and PostgreSQL in turn and reduces an index column
// to its name plus A or D, so one expected list serves all three. The part that needs no server
// runs first, ahead of the server requirements.
std::string text(const QString &s)
{
    return s.toStdString();
}

// Gives an empty path for an absent fixture, which callers turn into a skip. When RequiredInCi is
// active the failure is recorded first, and gtest reports a test with a recorded failure as failed
// even if it then skips.
QString fixtureOrFail(const char *name)
{
    const QString file = TabvaultProcess::fixture(QLatin1String(name));
    if (!QFile::exists(file) && RequiredInCi::active())
        ADD_FAILURE() << name << " is missing from " << text(TabvaultProcess::fixturesDir());
    return QFile::exists(file) ? file : QString();
}

TEST(IndexOrder, everyDialectsScriptWritesTheDescendingColumn)
{
    struct Case
    {
        const char *dialect;
        const char *descending;
        const char *ascending;
    };
    // PostgreSQL and SQLite index names carry the table's name in front, as in test_BinDscIdx,
    // because there an index name must be unique beyond its own table. PostgreSQL's is quoted as
    // well, since it would fold the capitals otherwise.
    const Case cases[] = {
            {"mssql", "CREATE INDEX BinDscIdx ON test(bindsc DESC);", "CREATE INDEX BinAscIdx ON test(binasc);"},
            {"mysql", "CREATE INDEX BinDscIdx ON test(bindsc DESC);", "CREATE INDEX BinAscIdx ON test(binasc);"},
            {"postgresql", "CREATE INDEX \"test_BinDscIdx\" ON test(bindsc DESC);",
             "CREATE INDEX \"test_BinAscIdx\" ON test(binasc);"},
            {"sqlite", "CREATE INDEX test_BinDscIdx ON test(bindsc DESC);", "CREATE INDEX test_BinAscIdx ON test(binasc);"},
    };
    const QString file = fixtureOrFail("kinds/binIdxTestV2010.accdb");
    if (file.isEmpty())
        GTEST_SKIP() << "the Access fixtures are absent";
    QTemporaryDir folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dialect);
        const QString script = folder.filePath(QLatin1String(c.dialect) + QStringLiteral(".sql"));
        const TabvaultResult run = TabvaultProcess::run({QStringLiteral("convert"), file, QStringLiteral("--dump"), script,
                                                         QStringLiteral("--dialect"), QLatin1String(c.dialect)});
        // Fatal, because the checks below need the script this run writes.
        ASSERT_EQ(run.exitCode, 0) << text(run.err) << text(run.out);
        QFile dump(script);
        // Opened without the Text flag, which would turn \r\n into \n and make the searches below
        // miss.
        ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
        const QString statements = QString::fromUtf8(dump.readAll());
        // The line end belongs to the match, so nothing may follow the semicolon. The ascending
        // statement must close its bracket right after binasc, with no order word.
        EXPECT_TRUE(statements.contains(QLatin1String(c.descending) + QStringLiteral("\r\n"))) << text(statements.right(600));
        EXPECT_TRUE(statements.contains(QLatin1String(c.ascending) + QStringLiteral("\r\n")));
        if (QLatin1String(c.dialect) == QLatin1String("mssql")) {
            const TsqlCheckResult check = TsqlCheck::checkFile(script);
            EXPECT_TRUE(check.passed()) << text(check.output);
        }
    }
}

// What the server's catalogue says of each index column's order.
TEST(IndexOrder, theServersKeepTheOrder)
{
    const QString binary = fixtureOrFail("kinds/binIdxTestV2010.accdb");
    const QString number = fixtureOrFail("compIndexTestV2000.mdb");
    // Both lookups are made before this test, so a CI run names both files if both are missing.
    if (binary.isEmpty() || number.isEmpty())
        GTEST_SKIP() << "the Access fixtures are absent";
    // Number file first, then the binary one, as the loops below go. Within a file the queries
    // sort by index name, which puts BinAscIdx before BinDscIdx.
    const QStringList expected{QStringLiteral("cd_agente D"), QStringLiteral("binasc A"), QStringLiteral("bindsc D")};

    // SQLite: no server needed.
    QTemporaryDir folder;
    QStringList sqliteOrders;
    for (const QString &file : {number, binary}) {
        const QString database = folder.filePath(QFileInfo(file).baseName() + QStringLiteral(".db"));
        const TabvaultResult run = TabvaultProcess::run(
                {QStringLiteral("convert"), file, QStringLiteral("--server"), QStringLiteral("sqlite:") + database});
        ASSERT_EQ(run.exitCode, 0) << text(run.err) << text(run.out);
        QProcess sqlite3;
        sqlite3.start(QStringLiteral("sqlite3"),
                      {database, QStringLiteral("SELECT x.name || ' ' || CASE x.desc WHEN 1 THEN 'D' ELSE 'A' END FROM "
                                                "sqlite_master m, pragma_index_xinfo(m.name) x WHERE m.type = 'index' "
                                                "AND x.key = 1 AND m.sql IS NOT NULL ORDER BY m.name")});
        ASSERT_TRUE(sqlite3.waitForFinished(60000));
        // The output ends in a newline, so a plain split would add an empty last entry.
        sqliteOrders += QString::fromUtf8(sqlite3.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Not fatal, so a wrong order in SQLite does not hide what the servers say.
    EXPECT_EQ(sqliteOrders, expected);

    std::optional<MariaDbClient> server = MariaDbClient::fromEnvironment();
    REQUIRE_TEST_SERVER(server, text(MariaDbClient::skipReason()));
    const QProcessEnvironment environment = server->passwordEnvironment();
    QStringList mariaDbOrders;
    for (const QString &file : {number, binary}) {
        // A database per file, so the table_schema condition below sees the indexes of this file
        // alone.
        const QString database = MariaDbClient::uniqueDatabase(QStringLiteral("index_order"));
        const TabvaultResult run = TabvaultProcess::run(
                {QStringLiteral("convert"), file, QStringLiteral("--server"), server->serverArgument(database)}, environment);
        ASSERT_EQ(run.exitCode, 0) << text(run.err) << text(run.out);
        // In this view collation means the sort order of an index column: A for ascending, D for
        // descending. It has a row per index column, and the primary key's rows are left out.
        mariaDbOrders += server->query(QStringLiteral("SELECT CONCAT(column_name, ' ', collation) FROM "
                                                      "information_schema.statistics WHERE table_schema = '%1' AND "
                                                      "index_name <> 'PRIMARY' ORDER BY index_name")
                                               .arg(database));
        server->query(QStringLiteral("DROP DATABASE %1").arg(MariaDbClient::identifier(database)));
    }
    EXPECT_EQ(mariaDbOrders, expected);

    const ServerVariables pg("postgresql");
    REQUIRE_TEST_SERVER(pg.isSet(), pg.missing());
    const QProcessEnvironment pgEnvironment = pg.passwordEnvironment();
    QStringList pgOrders;
    for (const QString &file : {number, binary}) {
        const QString database = MariaDbClient::uniqueDatabase(QStringLiteral("index_order"));
        const TabvaultResult run = TabvaultProcess::run(
                {QStringLiteral("convert"), file, QStringLiteral("--server"), pg.serverArgument(database)}, pgEnvironment);
        ASSERT_EQ(run.exitCode, 0) << text(run.err) << text(run.out);
        QProcess psql;
        // Starts from the system environment because a set holding the password alone would lose
        // PATH. psql takes PGPASSWORD from here and does not stop to prompt for it.
        QProcessEnvironment psqlEnvironment = QProcessEnvironment::systemEnvironment();
        psqlEnvironment.insert(QStringLiteral("PGPASSWORD"), pg.password);
        // The query below masks the option because a plain DESC column also sorts nulls first,
        // which sets a second bit: the value is 3, and 3 & 1 = 1 gives D.
        psql.setProcessEnvironment(psqlEnvironment);
        // indoption bit 1 marks a descending column.
        psql.start(QStringLiteral("psql"),
                   {QStringLiteral("-h"), pg.host, QStringLiteral("-p"), pg.port,
                    QStringLiteral("-U"), pg.user, QStringLiteral("-d"), database,
                    QStringLiteral("-At"), QStringLiteral("-c"),
                    QStringLiteral("SELECT a.attname || ' ' || CASE WHEN i.indoption[0] & 1 = 1 THEN 'D' ELSE 'A' END "
                                   "FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid JOIN pg_attribute a ON "
                                   "a.attrelid = i.indrelid AND a.attnum = i.indkey[0] WHERE NOT i.indisprimary AND "
                                   "c.relnamespace = 'public'::regnamespace ORDER BY c.relname")});
        ASSERT_TRUE(psql.waitForFinished(60000));
        // With -At psql prints bare rows without header or row count, so a line is already an
        // entry such as "bindsc D".
        pgOrders += QString::fromUtf8(psql.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    EXPECT_EQ(pgOrders, expected);
}

} // namespace
