// Names no destination keeps as they are, end to end: tables whose names a
// server would cut to one name, or whose emoji MySQL cannot keep, arrive as
// tables of their own with all their rows, on the live servers and from the scripts loaded with each server's
// own client; a name with line breaks leaves a SQL Server script that no
// line splits into batches, and scripts of the other dialects that load; and
// a script-only run names every change of a name, as a live run does.
#include "MariaDbClient.h"
#include "ServerVariables.h"
#include "TabvaultProcess.h"
#include "tsqlcheck/TsqlCheck.h"
#include "RequiredInCi.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::string text(const QString &s)
{
    return s.toStdString();
}

// Opened without text mode, so "\r\n" reaches the caller unchanged; the line-break test splits on
// exactly that. A file that cannot be opened reads as empty.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The rows of a client's query, one a line.
QStringList clientRows(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                       QString *error, const QString &input = QString())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Only a named file is put on standard input; sqlite3 is given its script this way, while psql
    // takes its own with -f.
    if (!input.isEmpty())
        process.setStandardInputFile(input);
    process.start(program, arguments);
    // Covers a program that did not start, ran too long, crashed or returned an error. error is
    // written only then and otherwise left as it was, so a test can pass one string through
    // several calls and still see a failure at the end.
    if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        *error = program + QStringLiteral(": ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString doubleQuoted(const QString &name)
{
    // Doubling the inner quote keeps it part of the name: a"b becomes "a""b". Standard SQL,
    // PostgreSQL and SQLite read it that way.
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// A destination read back by its own client: each table's rows counted.
class Destination
{
public:
    // Derived classes supply the client, the query that lists the tables and the way to quote a
    // name; tableRows() combines the three and is the same for all destinations.
    virtual ~Destination() = default;
    // One entry for each line the client prints. error is set on a failure and left alone on
    // success, so an earlier failure is not wiped out.
    virtual QStringList rows(const QString &sql, QString *error) const = 0;
    virtual QString tablesQuery() const = 0;
    virtual QString quoted(const QString &name) const = 0;

    // Lists the tables, then counts each one with a query of its own. A table whose count brings
    // no row is entered as -1, a number no test expects, so it cannot be mistaken for an empty
    // table. The list is read line by line, so a name that still held a line break would fall
    // apart into two names here and fail to be counted.
    QMap<QString, qint64> tableRows(QString *error) const
    {
        QMap<QString, qint64> counts;
        for (const QString &table : rows(tablesQuery(), error)) {
            // The name must be quoted in the destination's own way, as the fixtures' names hold
            // spaces, emoji and characters put in place of others.
            const QStringList count = rows(QStringLiteral("SELECT COUNT(*) FROM ") + quoted(table), error);
            counts.insert(table, count.isEmpty() ? -1 : count.front().toLongLong());
        }
        return counts;
    }
};

class PostgreSqlDestination : public Destination
{
public:
    PostgreSqlDestination(const ServerVariables &server, const QString &database) : m_server(server), m_database(database) {}

    // Takes the database as an argument instead of using m_database, because creating and dropping
    // a database has to be done from another one.
    QStringList psql(const QString &database, const QStringList &arguments, QString *error, const QString &input = {}) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGPASSWORD"), m_server.password);
        // -X ignores the user's psqlrc, which could change the output. -t and -A leave bare
        // values, so each line is a table name or a number. ON_ERROR_STOP makes a refused
        // statement in a script end in a non-zero exit code, which clientRows() reports.
        return clientRows(QStringLiteral("psql"),
                          QStringList{QStringLiteral("-h"), m_server.host, QStringLiteral("-p"), m_server.port,
                                      QStringLiteral("-U"), m_server.user, QStringLiteral("-d"), database,
                                      QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("-A"),
                                      QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")}
                                  + arguments,
                          environment, error, input);
    }
    QStringList rows(const QString &sql, QString *error) const override
    {
        return psql(m_database, {QStringLiteral("-c"), sql}, error);
    }
    QString tablesQuery() const override
    {
        return QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = 'public' ORDER BY tablename");
    }
    QString quoted(const QString &name) const override { return doubleQuoted(name); }

private:
    // A reference, not a copy: the server's variables must outlive this object. The tests keep
    // them in a local declared before it or use the object within one expression.
    const ServerVariables &m_server;
    QString m_database;
};

class MariaDbDestination : public Destination
{
public:
    MariaDbDestination(const MariaDbClient &client, const QString &database) : m_client(client), m_database(database) {}

    QStringList rows(const QString &sql, QString *error) const override
    {
        // The client's error goes into a string of its own and is passed on only when there is
        // one, which keeps the rule that success leaves the caller's error untouched.
        QString why;
        const QStringList found = m_client.query(QStringLiteral("USE %1; ").arg(MariaDbClient::identifier(m_database)) + sql, &why);
        if (!why.isEmpty())
            *error = why;
        return found;
    }
    QString tablesQuery() const override
    {
        // Views are in this list too, since table_type is not asked for; one on the destination
        // would appear among the counts.
        return QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE() "
                              "ORDER BY table_name");
    }
    QString quoted(const QString &name) const override { return MariaDbClient::identifier(name); }

private:
    // Held by reference, so the client has to outlive this object, as the tests' local clients do.
    const MariaDbClient &m_client;
    QString m_database;
};

class SqliteDestination : public Destination
{
public:
    explicit SqliteDestination(const QString &file) : m_file(file) {}

    QStringList rows(const QString &sql, QString *error) const override
    {
        return clientRows(QStringLiteral("sqlite3"), {m_file, sql}, QProcessEnvironment::systemEnvironment(), error);
    }
    QString tablesQuery() const override
    {
        // Leaves out the tables SQLite keeps for itself, such as sqlite_sequence, which would
        // otherwise be counted as converted ones.
        return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    }
    QString quoted(const QString &name) const override { return doubleQuoted(name); }

private:
    QString m_file;
};

// Expands to an if without braces that the caller's semicolon closes. It has to stand as a
// statement of its own, since an else written after it would belong to this if. The path is
// evaluated twice.
#define REQUIRE_FIXTURE(path)                                                                                   \
    if (!QFile::exists(path))                                                                                  \
    TABVAULT_SKIP_UNLESS_CI() << text(path) << " is missing"

// The four tables of collidingNames.mdb: two whose 72-character names share
// their first 66, and `Sales 😀` and `Sales 😁`. Each arrives as a table of
// its own with its own rows.
void expectEveryTableApart(const QMap<QString, qint64> &tables, const QString &error)
{
    // An error from any step that led here is reported first, because the counts mean little after
    // one. The ASSERT leaves only this helper, so the calling test goes on to drop its databases.
    ASSERT_EQ(error, QString()) << text(error);
    QList<qint64> rows = tables.values();
    // The tables are told apart by their row counts, since each destination may rename them in its
    // own way. If the tables with 5 and 6 rows had become one, the list would be shorter, for
    // instance 7, 8, 11.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (QList<qint64>{5, 6, 7, 8})) << text(QStringList(tables.keys()).join(QStringLiteral(", ")));
    // The long names are recognised by their start alone, because their ends are what a
    // destination may change to keep them apart.
    qsizetype longOnes = 0;
    for (const QString &table : tables.keys())
        longOnes += table.startsWith(QLatin1String("lllll")) ? 1 : 0;
    EXPECT_EQ(longOnes, 2);
}

class HostileNames : public testing::Test
{
protected:
    // gtest builds a new fixture object for each test, so each has an empty folder that is removed
    // with its scripts and SQLite files.
    QTemporaryDir folder;
    const QString colliding = TabvaultProcess::fixture(QStringLiteral("hostile/collidingNames.mdb"));
    const QString lineBreaks = TabvaultProcess::fixture(QStringLiteral("hostile/lineBreakNames.mdb"));
};

TEST_F(HostileNames, collidingNamesArriveApartWithAllTheirRowsOnPostgreSqlLiveAndFromTheScript)
{
    REQUIRE_FIXTURE(colliding);
    const ServerVariables server("postgresql");
    REQUIRE_TEST_SERVER(server.isSet(), server.missing());
    // The test does not create this database: the live conversion has to make it. For the script
    // the test creates one itself, further down.
    const QString live = MariaDbClient::uniqueDatabase(QStringLiteral("names_live"));
    const TabvaultResult run = TabvaultProcess::run({QStringLiteral("convert"), colliding, QStringLiteral("--verify"),
                                                     QStringLiteral("--server"), server.serverArgument(live)},
                                                    server.passwordEnvironment());
    EXPECT_EQ(run.exitCode, 0) << text(run.err) << text(run.out);
    // The names share 66 characters and PostgreSQL keeps 63 bytes, so a plain cut would give both
    // tables the same name. The user has to be told that they were changed.
    EXPECT_TRUE(run.out.contains(QLatin1String("PostgreSQL takes names of at most 63 bytes"))) << text(run.out);
    QString error;
    // error is handed over by reference, so the helper sees what tableRows() wrote into it,
    // whichever argument is evaluated first. A copy could be taken too early.
    expectEveryTableApart(PostgreSqlDestination(server, live).tableRows(&error), error);

    const QString script = folder.filePath(QStringLiteral("colliding.sql"));
    const TabvaultResult dump = TabvaultProcess::run({QStringLiteral("convert"), colliding, QStringLiteral("--dialect"),
                                                      QStringLiteral("postgresql"), QStringLiteral("--dump"), script});
    EXPECT_EQ(dump.exitCode, 0) << text(dump.err);
    const QString loaded = MariaDbClient::uniqueDatabase(QStringLiteral("names_script"));
    const PostgreSqlDestination destination(server, loaded);
    // Run from `postgres`, since the new database cannot be connected to yet. The name is not
    // quoted, so it relies on uniqueDatabase() giving a plain lower-case name: PostgreSQL would
    // fold capitals here, and -d would then look for another name.
    destination.psql(QStringLiteral("postgres"), {QStringLiteral("-c"), QStringLiteral("CREATE DATABASE ") + loaded}, &error);
    // The result is not checked on its own; a refused statement lands in error, which the next
    // check looks at before the counts.
    destination.psql(loaded, {QStringLiteral("-f"), script}, &error);
    expectEveryTableApart(destination.tableRows(&error), error);
    // Reached even when the tables are wrong, as the checks inside the helper do not end this
    // test.
    for (const QString &database : {live, loaded})
        destination.psql(QStringLiteral("postgres"), {QStringLiteral("-c"), QStringLiteral("DROP DATABASE ") + database}, &error);
}

TEST_F(HostileNames, collidingNamesArriveApartWithAllTheirRowsOnMariaDbLiveAndFromTheScript)
{
    REQUIRE_FIXTURE(colliding);
    const std::optional<MariaDbClient> client = MariaDbClient::fromEnvironment();
    REQUIRE_TEST_SERVER(client, text(MariaDbClient::skipReason()));
    const QString live = MariaDbClient::uniqueDatabase(QStringLiteral("names_live"));
    const TabvaultResult run = TabvaultProcess::run({QStringLiteral("convert"), colliding, QStringLiteral("--verify"),
                                                     QStringLiteral("--server"), client->serverArgument(live)},
                                                    client->passwordEnvironment());
    EXPECT_EQ(run.exitCode, 0) << text(run.err) << text(run.out);
    // MySQL's limit of 64 characters is also below the 66 that the long names share, so cutting
    // alone would make them one here as well.
    EXPECT_TRUE(run.out.contains(QLatin1String("MySQL takes names of at most 64 characters"))) << text(run.out);
    QString error;
    expectEveryTableApart(MariaDbDestination(*client, live).tableRows(&error), error);

    const QString script = folder.filePath(QStringLiteral("colliding.sql"));
    const TabvaultResult dump = TabvaultProcess::run({QStringLiteral("convert"), colliding, QStringLiteral("--dialect"),
                                                      QStringLiteral("mysql"), QStringLiteral("--dump"), script});
    EXPECT_EQ(dump.exitCode, 0) << text(dump.err);
    const QString loaded = MariaDbClient::uniqueDatabase(QStringLiteral("names_script"));
    client->query(QStringLiteral("CREATE DATABASE %1").arg(MariaDbClient::identifier(loaded)));
    // An ASSERT, unlike the psql load above: with the script refused, the counts below would only
    // repeat the failure.
    ASSERT_TRUE(client->load(loaded, script, &error)) << text(error);
    expectEveryTableApart(MariaDbDestination(*client, loaded).tableRows(&error), error);
    for (const QString &database : {live, loaded})
        client->query(QStringLiteral("DROP DATABASE %1").arg(MariaDbClient::identifier(database)));
}

TEST_F(HostileNames, collidingNamesArriveApartWithAllTheirRowsInSqliteLiveAndFromTheScript)
{
    REQUIRE_FIXTURE(colliding);
    const QString file = folder.filePath(QStringLiteral("live.db"));
    // The destination is a file in the test's folder, so this test needs no server and drops
    // nothing. It looks for no message about shortened names, since SQLite sets no such limit.
    const TabvaultResult run = TabvaultProcess::run(
            {QStringLiteral("convert"), colliding, QStringLiteral("--verify"), QStringLiteral("--server"), QStringLiteral("sqlite:") + file});
    EXPECT_EQ(run.exitCode, 0) << text(run.err) << text(run.out);
    QString error;
    expectEveryTableApart(SqliteDestination(file).tableRows(&error), error);

    const QString script = folder.filePath(QStringLiteral("colliding.sql"));
    const TabvaultResult dump = TabvaultProcess::run({QStringLiteral("convert"), colliding, QStringLiteral("--dialect"),
                                                      QStringLiteral("sqlite"), QStringLiteral("--dump"), script});
    EXPECT_EQ(dump.exitCode, 0) << text(dump.err);
    const QString loaded = folder.filePath(QStringLiteral("loaded.db"));
    // The script goes in on standard input and sqlite3 creates the file as it runs. A refusal is
    // left in error for the helper.
    clientRows(QStringLiteral("sqlite3"), {loaded}, QProcessEnvironment::systemEnvironment(), &error, script);
    expectEveryTableApart(SqliteDestination(loaded).tableRows(&error), error);
}

TEST_F(HostileNames, aScriptOnlyRunNamesEveryChangeOfANameAsALiveRunDoes)
{
    REQUIRE_FIXTURE(colliding);
    const std::optional<MariaDbClient> client = MariaDbClient::fromEnvironment();
    REQUIRE_TEST_SERVER(client, text(MariaDbClient::skipReason()));
    // Picks the log lines that tell of a changed name and keeps each from its first ']' on, so
    // what stands before it may differ between two runs. A line without one is kept whole, as
    // mid(-1) returns the full string.
    const auto changes = [](const QString &log) {
        QStringList lines;
        for (const QString &line : log.split(QStringLiteral("\r\n")))
            if (line.contains(QLatin1String("on the destination:")))
                lines.append(line.mid(line.indexOf(QLatin1Char(']'))));
        return lines;
    };
    for (const QString &source : {colliding, lineBreaks}) {
        SCOPED_TRACE(text(source));
        const QString script = folder.filePath(QStringLiteral("only.sql"));
        // Both sources write to the same path, so the first one's script is removed before the
        // second run.
        QFile::remove(script);
        const TabvaultResult dump = TabvaultProcess::run({QStringLiteral("convert"), source, QStringLiteral("--dialect"),
                                                          QStringLiteral("mysql"), QStringLiteral("--dump"), script});
        const QString database = MariaDbClient::uniqueDatabase(QStringLiteral("names_changes"));
        const TabvaultResult live = TabvaultProcess::run(
                {QStringLiteral("convert"), source, QStringLiteral("--server"), client->serverArgument(database)},
                client->passwordEnvironment());
        // Without this, two runs that both said nothing would count as agreeing.
        EXPECT_FALSE(changes(dump.out).isEmpty()) << text(dump.out);
        // Compares the lines in order, so a change that is missing, extra, worded differently or
        // told at another point fails.
        EXPECT_EQ(changes(dump.out), changes(live.out)) << text(dump.out) << text(live.out);
        client->query(QStringLiteral("DROP DATABASE %1").arg(MariaDbClient::identifier(database)));
    }
}

TEST_F(HostileNames, lineBreaksInANameSplitNoScriptAndEachScriptLoads)
{
    REQUIRE_FIXTURE(lineBreaks);
    QString error;
    // Each dialect's script gets a file named after it, which the steps after the loop pick up by
    // that name.
    for (const char *dialect : {"mssql", "mysql", "postgresql", "sqlite"}) {
        SCOPED_TRACE(dialect);
        const QString script = folder.filePath(QStringLiteral("%1.sql").arg(QLatin1String(dialect)));
        const TabvaultResult run = TabvaultProcess::run({QStringLiteral("convert"), lineBreaks, QStringLiteral("--dialect"),
                                                         QLatin1String(dialect), QStringLiteral("--dump"), script});
        ASSERT_EQ(run.exitCode, 0) << text(run.err) << text(run.out);
        EXPECT_TRUE(run.out.contains(QLatin1String("a line break in a name"))) << text(run.out);
        const QString sql = readText(script);
        // Every statement is one line: no name brings a line of its own.
        for (const QString &line : sql.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            // The split has used up each "\r\n" pair, so a lone carriage return or line feed left
            // within a line did not come from the script's own line ends.
            EXPECT_FALSE(line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) << text(line);
            // compare() returns 0 for equal text, so this fails on a line that is GO alone, in
            // capitals or not. It is asked of all four dialects, though only SQL Server's tools
            // give GO a meaning.
            EXPECT_NE(line.trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive), 0);
        }
    }
    const TsqlCheckResult check = TsqlCheck::checkFile(folder.filePath(QStringLiteral("mssql.sql")));
    EXPECT_TRUE(check.passed()) << text(check.output);

    const QString sqlite = folder.filePath(QStringLiteral("loaded.db"));
    clientRows(QStringLiteral("sqlite3"), {sqlite}, QProcessEnvironment::systemEnvironment(), &error,
               folder.filePath(QStringLiteral("sqlite.sql")));
    // One table with one row. If the name had broken its statement, there would be an error, no
    // table or a different count.
    EXPECT_EQ(SqliteDestination(sqlite).tableRows(&error).values(), QList<qint64>{1}) << text(error);

    // A missing server leaves out just this part: the checks already made stay valid and the
    // PostgreSQL part below can still run. With CI set and not empty it counts as a failure, so
    // the gap is seen there.
    if (const std::optional<MariaDbClient> client = MariaDbClient::fromEnvironment()) {
        const QString database = MariaDbClient::uniqueDatabase(QStringLiteral("names_breaks"));
        client->query(QStringLiteral("CREATE DATABASE %1").arg(MariaDbClient::identifier(database)));
        // An EXPECT, so that the database is dropped even when the script is refused.
        EXPECT_TRUE(client->load(database, folder.filePath(QStringLiteral("mysql.sql")), &error)) << text(error);
        EXPECT_EQ(MariaDbDestination(*client, database).tableRows(&error).values(), QList<qint64>{1}) << text(error);
        client->query(QStringLiteral("DROP DATABASE %1").arg(MariaDbClient::identifier(database)));
    } else if (!qEnvironmentVariableIsEmpty("CI")) {
        ADD_FAILURE() << text(MariaDbClient::skipReason());
    }
    const ServerVariables server("postgresql");
    if (server.isSet()) {
        const QString database = MariaDbClient::uniqueDatabase(QStringLiteral("names_breaks"));
        // Made before its database exists, which is fine because the constructor does not connect;
        // each call starts a psql of its own.
        const PostgreSqlDestination destination(server, database);
        destination.psql(QStringLiteral("postgres"), {QStringLiteral("-c"), QStringLiteral("CREATE DATABASE ") + database}, &error);
        destination.psql(database, {QStringLiteral("-f"), folder.filePath(QStringLiteral("postgresql.sql"))}, &error);
        EXPECT_EQ(destination.tableRows(&error).values(), QList<qint64>{1}) << text(error);
        destination.psql(QStringLiteral("postgres"), {QStringLiteral("-c"), QStringLiteral("DROP DATABASE ") + database}, &error);
    } else if (!qEnvironmentVariableIsEmpty("CI")) {
        ADD_FAILURE() << server.missing();
    }
}

// The checker's batch rule is what would catch a name written raw again: a
// line that is GO alone ends the batch in the middle of the statement.
TEST(HostileNamesChecker, catchesANameThatSplitsTheScriptIntoBatches)
{
    // Batches are cut at GO lines before any SQL is parsed, so the brackets do not protect the
    // name. This text falls into three batches: "Create table [t", then "DROP TABLE y;" as a
    // statement of its own, then a comment.
    const TsqlCheckResult check = TsqlCheck::checkStatements(
            {QStringLiteral("Create table [t\r\nGO\r\nDROP TABLE y;\r\nGO\r\n--]( id int ) ;")});
    // Asked first, because a checker that did not run has said nothing about the script, and its
    // result must not be taken for a rejection.
    if (!check.ran)
        TABVAULT_SKIP_UNLESS_CI() << text(check.output);
    EXPECT_FALSE(check.passed()) << text(check.output);
}

} // namespace
