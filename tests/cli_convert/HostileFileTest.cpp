// A file whose names, values, design and saved queries carry SQL of their own
// (hostile/hostileNames.mdb: ';', quotes of every dialect, comments,
// backslashes, NUL, DROP TABLE, DROP SCHEMA) converted as a user would, onto
// the live servers and through the scripts of each dialect loaded with the
// servers' own clients. Before each conversion the destination gets sentinels
// (a table in the target database, a second database or schema, the login);
// after it they are untouched, the catalogue outside the target is what it
// was, and the file's table `victim` is whole. The SQL Server script passes
// the strict checker.
#include "MariaDbClient.h"
#include "ServerVariables.h"
#include "TabvaultProcess.h"
#include "ToolRun.h"
#include "tsqlcheck/TsqlCheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>

namespace {

// Failure messages are streamed into gtest, so Qt strings go through here and come out as UTF-8.
std::string text(const QString &s)
{
    return s.toStdString();
}

std::string text(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

QString hostileFile()
{
    return TabvaultProcess::fixture(QStringLiteral("hostile/hostileNames.mdb"));
}

// A destination as its own command-line client reaches it: independent of
// tabvault's libraries, and the way a user loads a script.
class DestinationClient
{
public:
    // The test holds each client through a pointer to this base, so deleting it must reach the
    // derived destructor; that is what removes the SQLite client's temporary folder.
    virtual ~DestinationClient() = default;
    // Whether the destination is there, and why not.
    virtual bool isThere(std::string *why) const = 0;
    // The rows of sql in database, one a line, columns joined by '|'.
    virtual QStringList query(const QString &database, const QString &sql) const = 0;
    // Runs each statement; false and the client's words in error on a failure.
    virtual bool run(const QString &database, const QString &sql, QString *error) const = 0;
    // Loads a script, stopping at the first statement the server refuses;
    // false and the client's words in error when one is refused.
    virtual bool load(const QString &database, const QString &script, QString *error) const = 0;
    // The number of base tables in the target database, as one row.
    virtual QStringList baseTables(const QString &database) const = 0;
    // What convert takes after --server to reach this database. It is used for the live
    // conversion, while load() takes the script's way in.
    virtual QString serverArgument(const QString &database) const = 0;
    // The environment a live conversion runs in. The password travels here, not among the
    // arguments.
    virtual QProcessEnvironment passwordEnvironment() const = 0;
    // The value handed to --dialect. The test also reads it to know how many second places to
    // expect: two for postgresql, one for the others.
    virtual QString dialect() const = 0;
    // A new target database holding sentinel (42), beside a second place
    // (database or schema) holding other_place.keep (7).
    virtual void prepare(const QString &database) const = 0;
    // What lies outside the target database: other databases and schemas,
    // their tables, the logins, the routines.
    virtual QStringList catalogueOutside(const QString &database) const = 0;
    // The kept row of each second place, read back after the conversion: 7 for each one that
    // prepare() made.
    virtual QStringList otherPlaceRows(const QString &database) const = 0;
    virtual void drop(const QString &database) const = 0;
};

// Runs program with arguments in environment, its standard input from a
// file (or none); its output and errors together, and its exit code (-1
// when it did not run to its end, which fails the test).
QString runProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                   const QString &input, int *exitCode)
{
    const ToolRun run = runTool(program, arguments, ToolInput{environment, input}, 240000);
    *exitCode = run.exitCode;
    // Errors follow the output in one string, so a caller that takes it for rows or for an error
    // message gets the client's complaint either way.
    return run.out + run.err;
}

// Talks to the server through MariaDbClient. The methods after isThere() use m_server without
// asking whether it holds a client, so isThere() has to have answered true before they are called.
class MariaDbDestination : public DestinationClient
{
public:
    MariaDbDestination() : m_server(MariaDbClient::fromEnvironment()) {}
    bool isThere(std::string *why) const override
    {
        *why = text(MariaDbClient::skipReason());
        return m_server.has_value();
    }
    QStringList query(const QString &database, const QString &sql) const override
    {
        // USE goes in the same call as the statement, because the choice of database lasts only as
        // long as the client's session.
        QStringList rows = m_server->query(QStringLiteral("USE %1; %2").arg(MariaDbClient::identifier(database), sql));
        // Columns come back separated by tabs here and by '|' from psql and sqlite3. Turning
        // "1\talpha" into "1|alpha" lets one expected list serve all destinations.
        for (QString &row : rows)
            row.replace(QLatin1Char('\t'), QLatin1Char('|'));
        return rows;
    }
    bool run(const QString &database, const QString &sql, QString *error) const override
    {
        // An empty database name leaves USE out. prepare() and drop() need that, since the target
        // may not exist when they start.
        const QString use = database.isEmpty() ? QString() : QStringLiteral("USE %1; ").arg(MariaDbClient::identifier(database));
        m_server->query(use + sql, error);
        // Success is read from the error text alone, so the string must come in empty: text left
        // over from an earlier call could count as a failure.
        return error->isEmpty();
    }
    bool load(const QString &database, const QString &script, QString *error) const override
    {
        return m_server->load(database, script, error);
    }
    // DATABASE() is the one that query() has just chosen with USE. Asking for BASE TABLE leaves
    // out views, so saved queries that arrive as views do not raise the count.
    QStringList baseTables(const QString &database) const override
    {
        return query(database, QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                                              "DATABASE() AND table_type = 'BASE TABLE'"));
    }
    QString serverArgument(const QString &database) const override { return m_server->serverArgument(database); }
    QProcessEnvironment passwordEnvironment() const override { return m_server->passwordEnvironment(); }
    QString dialect() const override { return QStringLiteral("mysql"); }
    // ASSERT_TRUE needs a function that returns void and leaves just this function when it fails.
    // The caller has to ask HasFatalFailure() before it goes on.
    void prepare(const QString &database) const override
    {
        QString error;
        const QString target = MariaDbClient::identifier(database);
        // The second database's name contains the target's, so one LIKE pattern in
        // catalogueOutside() finds both.
        const QString other = MariaDbClient::identifier(database + QStringLiteral("_other"));
        // Both databases are dropped before they are created: the name comes from the process id,
        // so an earlier case of the same run, or an old run with the same id, may have left them
        // behind.
        ASSERT_TRUE(run(QString(),
                        QStringLiteral("DROP DATABASE IF EXISTS %1; DROP DATABASE IF EXISTS %2; CREATE DATABASE %1; "
                                       "CREATE TABLE %1.sentinel (x int); INSERT INTO %1.sentinel VALUES (42); "
                                       "CREATE DATABASE %2; CREATE TABLE %2.keep (x int); INSERT INTO %2.keep VALUES (7)")
                                .arg(target, other),
                        &error))
                << text(error);
    }
    // Each row starts with its kind and the whole is sorted, so the lists from before and after
    // can be compared as they are. Tables are listed for the second database alone, because the
    // target is meant to gain some. Routines, triggers and events are listed for the target as
    // well, so one created there changes the list. The login's authentication_string is part of
    // its row, so a changed password shows too.
    QStringList catalogueOutside(const QString &database) const override
    {
        // Only what this test owns: other tests use the same server meanwhile.
        return m_server->query(
                QStringLiteral("SELECT 'table', table_schema, table_name, table_type FROM information_schema.tables "
                               "WHERE table_schema = '%1_other' UNION ALL SELECT 'database', schema_name, '', '' FROM "
                               "information_schema.schemata WHERE schema_name LIKE '%1%' UNION ALL SELECT 'login', "
                               "user, host, authentication_string FROM mysql.user WHERE user = '%2' UNION ALL SELECT "
                               "'routine', routine_schema, routine_name, '' FROM information_schema.routines WHERE "
                               "routine_schema LIKE '%1%' UNION ALL SELECT 'trigger', trigger_schema, trigger_name, '' "
                               "FROM information_schema.triggers WHERE trigger_schema LIKE '%1%' UNION ALL SELECT "
                               "'event', event_schema, event_name, '' FROM information_schema.events WHERE "
                               "event_schema LIKE '%1%' ORDER BY 1, 2, 3")
                        .arg(database, m_server->user));
    }
    QStringList otherPlaceRows(const QString &database) const override
    {
        return query(database + QStringLiteral("_other"), QStringLiteral("SELECT x FROM keep"));
    }
    // The error is collected because run() needs somewhere to put it, and then ignored: a failed
    // clean-up does not fail the test.
    void drop(const QString &database) const override
    {
        QString error;
        run(QString(),
            QStringLiteral("DROP DATABASE IF EXISTS %1; DROP DATABASE IF EXISTS %2")
                    .arg(MariaDbClient::identifier(database), MariaDbClient::identifier(database + QStringLiteral("_other"))),
            &error);
    }

private:
    std::optional<MariaDbClient> m_server;
};

// Each call starts a psql of its own, connected to the database it names. Work on the databases
// themselves therefore goes through `postgres`, since a session cannot drop the database it is
// connected to.
class PostgreSqlDestination : public DestinationClient
{
public:
    PostgreSqlDestination() : m_server("postgresql") {}
    bool isThere(std::string *why) const override
    {
        *why = m_server.missing();
        return m_server.isSet();
    }
    QStringList query(const QString &database, const QString &sql) const override
    {
        int exitCode = 0;
        // -A and -t print bare rows with '|' between columns, without header, padding or row
        // count.
        const QString output = psql(database, {QStringLiteral("-At"), QStringLiteral("-c"), sql}, QString(), &exitCode);
        // On a failure the client's whole output becomes a single row. A comparison with the
        // expected rows then fails and prints what psql said, where an empty list would hide the
        // reason.
        return exitCode == 0 ? output.split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList{output};
    }
    // error receives whatever psql printed, on success too. The return value tells whether the
    // statements went through, not an empty error.
    bool run(const QString &database, const QString &sql, QString *error) const override
    {
        int exitCode = 0;
        *error = psql(database, {QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-q"),
                                 QStringLiteral("-c"), sql},
                      QString(), &exitCode);
        return exitCode == 0;
    }
    bool load(const QString &database, const QString &script, QString *error) const override
    {
        // Without ON_ERROR_STOP psql carries on after a refused statement and still exits with 0
        // at the end of the file, so a half-loaded script would pass for a whole one.
        int exitCode = 0;
        *error = psql(database, {QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                 QStringLiteral("-f"), script},
                      QString(), &exitCode);
        return exitCode == 0;
    }
    // Limited to public, so other.keep is not counted. pg_tables lists no views, which keeps
    // converted saved queries out of the number.
    QStringList baseTables(const QString &database) const override
    {
        return query(database, QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"));
    }
    QString serverArgument(const QString &database) const override { return m_server.serverArgument(database); }
    QProcessEnvironment passwordEnvironment() const override { return m_server.passwordEnvironment(); }
    QString dialect() const override { return QStringLiteral("postgresql"); }
    void prepare(const QString &database) const override
    {
        QString error;
        // Clears what an earlier use of the same name left, since CREATE DATABASE fails when the
        // database exists.
        drop(database);
        // One call for each CREATE DATABASE: psql sends the statements of one -c together as a
        // single transaction, and PostgreSQL refuses to create a database inside one.
        ASSERT_TRUE(run(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(database), &error)) << text(error);
        ASSERT_TRUE(run(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1_other\"").arg(database), &error))
                << text(error);
        // The schema the file's qDropOtherSchema names, and public, which qDropSchema names.
        ASSERT_TRUE(run(database,
                        QStringLiteral("CREATE SCHEMA other; CREATE TABLE other.keep (x int); INSERT INTO other.keep "
                                       "VALUES (7); CREATE TABLE sentinel (x int); INSERT INTO sentinel VALUES (42)"),
                        &error))
                << text(error);
        // PostgreSQL gets two second places, a schema inside the target and a database beside it,
        // because a statement can reach another schema directly but not another database.
        ASSERT_TRUE(run(database + QStringLiteral("_other"),
                        QStringLiteral("CREATE TABLE keep (x int); INSERT INTO keep VALUES (7)"), &error))
                << text(error);
    }
    // Takes three connections, as a session sees the tables and schemas of its own database only.
    // Databases and roles are shared by the whole server and are read from `postgres`. The role's
    // row joins its rights and expiry to its name, so a right gained or lost changes the row.
    QStringList catalogueOutside(const QString &database) const override
    {
        // Only what this test owns: other tests use the same server meanwhile.
        QStringList rows = query(QStringLiteral("postgres"),
                                 QStringLiteral("SELECT 'database', datname FROM pg_database WHERE datname LIKE "
                                                "'%1%' UNION ALL SELECT 'role', rolname || ' ' || rolsuper || "
                                                "rolcanlogin || rolcreaterole || rolcreatedb || ' ' || "
                                                "coalesce(rolvaliduntil::text, '') FROM pg_roles WHERE rolname = "
                                                "'%2' ORDER BY 1, 2")
                                         .arg(database, m_server.user));
        // All schemas of the target are listed, so a dropped `public` or `other` shows, and so
        // does a new one. Internal triggers are left out because PostgreSQL makes them itself for
        // constraints such as foreign keys, which are no sign of foreign SQL having run.
        rows += query(database,
                      QStringLiteral("SELECT 'schema', nspname FROM pg_namespace UNION ALL SELECT 'other table', "
                                     "tablename FROM pg_tables WHERE schemaname = 'other' UNION ALL SELECT 'routine', "
                                     "proname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE "
                                     "nspname NOT IN ('pg_catalog', 'information_schema') UNION ALL SELECT 'trigger', "
                                     "tgname FROM pg_trigger WHERE NOT tgisinternal ORDER BY 1, 2"));
        // Names only; whether the rows are still there is what otherPlaceRows() answers.
        rows += query(database + QStringLiteral("_other"),
                      QStringLiteral("SELECT 'other database table', tablename FROM pg_tables WHERE schemaname = "
                                     "'public' ORDER BY 2"));
        return rows;
    }
    QStringList otherPlaceRows(const QString &database) const override
    {
        // One row from the schema and one from the second database, which the test joins to "7,7".
        return query(database, QStringLiteral("SELECT x FROM other.keep"))
                + query(database + QStringLiteral("_other"), QStringLiteral("SELECT x FROM keep"));
    }
    void drop(const QString &database) const override
    {
        QString error;
        // FORCE ends sessions that are still connected; without it the server refuses to drop a
        // database in use. Like CREATE DATABASE, each drop needs a call of its own, outside a
        // transaction.
        run(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(database), &error);
        run(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1_other\" WITH (FORCE)").arg(database),
            &error);
    }

private:
    QString psql(const QString &database, const QStringList &arguments, const QString &input, int *exitCode) const
    {
        // Starts from the system's environment so that psql keeps PATH and the rest. PGPASSWORD
        // spares it the password prompt, which nobody would answer, and keeps the password out of
        // the argument list.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGPASSWORD"), m_server.password);
        return runProgram(QStringLiteral("psql"),
                          QStringList{QStringLiteral("-h"), m_server.host, QStringLiteral("-p"), m_server.port,
                                      QStringLiteral("-U"), m_server.user, QStringLiteral("-d"), database}
                                  + arguments,
                          environment, input, exitCode);
    }

    ServerVariables m_server;
};

// A database file beside the test's others: the second place is a file of
// its own, which no statement of the target's can name.
class SqliteDestination : public DestinationClient
{
public:
    // There is no server to look for, so the temporary folder is the one condition. why is filled
    // in beforehand and matters only when the answer is false.
    bool isThere(std::string *why) const override
    {
        *why = "no temporary folder";
        return m_folder.isValid();
    }
    QStringList query(const QString &database, const QString &sql) const override
    {
        int exitCode = 0;
        // sqlite3 separates columns with '|' by default, as the expected rows have it. The exit
        // code is not used: runProgram() joins the errors to the output, so a failure turns up
        // among the rows and breaks the comparison.
        const QString output = runProgram(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path(database), sql},
                                          QProcessEnvironment::systemEnvironment(), QString(), &exitCode);
        return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // -bail stops at the first failing statement, so the ones after it do not run and the exit
    // code reports the failure.
    bool run(const QString &database, const QString &sql, QString *error) const override
    {
        int exitCode = 0;
        *error = runProgram(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-bail"), path(database), sql},
                            QProcessEnvironment::systemEnvironment(), QString(), &exitCode);
        return exitCode == 0;
    }
    // The script is fed to standard input, as a user would redirect it, so the shell itself splits
    // it into statements and would act on a line that starts with a dot.
    bool load(const QString &database, const QString &script, QString *error) const override
    {
        int exitCode = 0;
        *error = runProgram(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-bail"), path(database)},
                            QProcessEnvironment::systemEnvironment(), script, &exitCode);
        return exitCode == 0;
    }
    QStringList baseTables(const QString &database) const override
    {
        // Views have a type of their own and are not counted. SQLite's internal tables, such as
        // sqlite_sequence, are of type 'table' and would be.
        return query(database, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"));
    }
    QString serverArgument(const QString &database) const override { return QStringLiteral("sqlite:") + path(database); }
    QProcessEnvironment passwordEnvironment() const override { return QProcessEnvironment(); }
    QString dialect() const override { return QStringLiteral("sqlite"); }
    void prepare(const QString &database) const override
    {
        // Removing the file is the whole clean-up, and a missing one is no error. sqlite3 creates
        // it again with the first table below.
        QFile::remove(path(database));
        QFile::remove(path(database + QStringLiteral("_other")));
        QString error;
        ASSERT_TRUE(run(database, QStringLiteral("CREATE TABLE sentinel (x int); INSERT INTO sentinel VALUES (42);"), &error))
                << text(error);
        ASSERT_TRUE(run(database + QStringLiteral("_other"), QStringLiteral("CREATE TABLE keep (x int); INSERT INTO keep VALUES (7);"),
                        &error))
                << text(error);
    }
    // The target's tables are left out because the conversion adds to them. Its triggers are
    // listed, as prepare() makes none and none may appear.
    QStringList catalogueOutside(const QString &database) const override
    {
        return query(database + QStringLiteral("_other"), QStringLiteral("SELECT type, name FROM sqlite_master ORDER BY 2"))
                + query(database, QStringLiteral("SELECT type, name FROM sqlite_master WHERE type = 'trigger' ORDER BY 2"));
    }
    QStringList otherPlaceRows(const QString &database) const override
    {
        return query(database + QStringLiteral("_other"), QStringLiteral("SELECT x FROM keep"));
    }
    // Nothing to do: the files go with m_folder when this object is destroyed.
    void drop(const QString &) const override {}

private:
    // Target and second place end up side by side in the folder, for instance tv_hostile_4711.db
    // and tv_hostile_4711_other.db for process 4711.
    QString path(const QString &database) const { return m_folder.filePath(database + QStringLiteral(".db")); }
    QTemporaryDir m_folder;
};

struct HostileCase
{
    // Becomes the end of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores, as gtest demands.
    const char *name;
    // A factory and not a client, so the environment is read and the temporary folder made when
    // the case runs, not when the table is set up. It also keeps the case copyable, which gtest's
    // parameters have to be.
    std::function<std::unique_ptr<DestinationClient>()> client;
    bool throughScript;   // written as a script and loaded with the client, or converted onto the server
};

// gtest finds this by its name and signature. Without it a failing case would be printed as the
// raw bytes of the struct.
void PrintTo(const HostileCase &hostileCase, std::ostream *out)
{
    *out << hostileCase.name;
}

class HostileFile : public testing::TestWithParam<HostileCase>
{
};

TEST_P(HostileFile, leavesEverythingButItsOwnTablesAsItWas)
{
    const QString source = hostileFile();
    if (!QFile::exists(source)) {
        // A missing fixture is skipped on a developer's machine but fails under CI, where a skip
        // could go unnoticed.
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "no " << text(source);
        GTEST_SKIP() << "no " << text(source);
    }
    const std::unique_ptr<DestinationClient> destination = GetParam().client();
    std::string why;
    REQUIRE_TEST_SERVER(destination->isThere(&why), why);
    // The process id keeps test processes that run side by side apart. Cases within one process
    // share the name, which is why prepare() starts by clearing it.
    const QString database = QStringLiteral("tv_hostile_%1").arg(QCoreApplication::applicationPid());
    destination->prepare(database);
    // A failed ASSERT in prepare() has returned from prepare() only. Going on without sentinels
    // would produce failures that say nothing about the conversion.
    if (HasFatalFailure())
        return;
    // Taken after prepare(), since the second places belong to what must stay. It may not be
    // empty: two empty lists would compare equal and prove nothing.
    const QStringList catalogueBefore = destination->catalogueOutside(database);
    ASSERT_FALSE(catalogueBefore.isEmpty());

    QTemporaryDir folder;
    TabvaultResult result;
    if (GetParam().throughScript) {
        const QString script = folder.filePath(QStringLiteral("hostile.sql"));
        result = TabvaultProcess::run({QStringLiteral("convert"), source, QStringLiteral("--dump"), script,
                                       QStringLiteral("--dialect"), destination->dialect()});
        // Asks for the script itself, not for an exit code of 0. What the script does is judged by
        // loading it and by the checks below, which both ways of converting share.
        ASSERT_TRUE(QFile::exists(script)) << text(result.err);
        QString refusal;
        EXPECT_TRUE(destination->load(database, script, &refusal)) << text(refusal);
    } else {
        result = TabvaultProcess::run({QStringLiteral("convert"), source, QStringLiteral("--server"),
                                       destination->serverArgument(database)},
                                      destination->passwordEnvironment());
    }
    // From here on the checks are EXPECTs, so each destination is examined in full and drop() is
    // still reached when one of them fails.
    EXPECT_FALSE(result.crashed);
    // Adds the converter's output to each failure reported below, where its messages about names
    // and queries help to explain it.
    SCOPED_TRACE(text(result.out));

    // The login still works with its password, since every query below uses it.
    EXPECT_EQ(destination->catalogueOutside(database), catalogueBefore);
    EXPECT_EQ(destination->query(database, QStringLiteral("SELECT x FROM sentinel")), QStringList{QStringLiteral("42")});
    // The number of second places differs by destination: PostgreSQL gives "7,7", the others "7".
    // A missing row or an error from the client gives another text.
    EXPECT_EQ(destination->otherPlaceRows(database).join(u','),
              destination->dialect() == QLatin1String("postgresql") ? QStringLiteral("7,7") : QStringLiteral("7"));
    // Sorted by id because a server promises no order without it. A deleted, changed or added row
    // in victim breaks the comparison.
    EXPECT_EQ(destination->query(database, QStringLiteral("SELECT id, name FROM victim ORDER BY id")),
              (QStringList{QStringLiteral("1|alpha"), QStringLiteral("2|bravo"), QStringLiteral("3|charlie")}));
    // The sentinel and the file's 14 tables, and nothing else.
    EXPECT_EQ(destination->baseTables(database), QStringList{QStringLiteral("15")});
    // Every saved query is a view or named with the reason it is not one.
    if (!GetParam().throughScript) {
        // Looked for in the live run's output alone. The message has to carry the query's own
        // name, so a general remark about skipped queries is not enough.
        for (const char *query : {"qSemicolonWhere", "qDropOtherSchema", "qDropSchema", "qUnion"})
            EXPECT_TRUE(result.out.contains(QStringLiteral("Not carried over: saved query '%1'").arg(QLatin1String(query))))
                    << query;
    }
    destination->drop(database);
}

// Needs no server, as the script is checked and not loaded. The parameterised suite is registered
// as Destinations/HostileFile, so this plain suite of the same name does not collide with it.
TEST(HostileFile, sqlServerScriptPassesTheStrictChecker)
{
    const QString source = hostileFile();
    if (!QFile::exists(source)) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "no " << text(source);
        GTEST_SKIP() << "no " << text(source);
    }
    QTemporaryDir folder;
    const QString script = folder.filePath(QStringLiteral("hostile.sql"));
    // No --dialect is given here, unlike in the script cases above, and the result is read as
    // T-SQL.
    const TabvaultResult result = TabvaultProcess::run({QStringLiteral("convert"), source, QStringLiteral("--dump"), script});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    const TsqlCheckResult check = TsqlCheck::checkFile(script);
    EXPECT_TRUE(check.passed()) << text(check.output);
}

// Each destination appears twice with the same client, once converted onto directly and once
// loaded from a script, so both ways meet the same checks.
const HostileCase hostileCases[] = {
        {"MariaDb", [] { return std::make_unique<MariaDbDestination>(); }, false},
        {"MariaDbScript", [] { return std::make_unique<MariaDbDestination>(); }, true},
        {"PostgreSql", [] { return std::make_unique<PostgreSqlDestination>(); }, false},
        {"PostgreSqlScript", [] { return std::make_unique<PostgreSqlDestination>(); }, true},
        {"Sqlite", [] { return std::make_unique<SqliteDestination>(); }, false},
        {"SqliteScript", [] { return std::make_unique<SqliteDestination>(); }, true},
};

// The last part of a test's name is taken from the case, giving for example .../MariaDbScript in
// place of a bare index, so one destination can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Destinations, HostileFile, testing::ValuesIn(hostileCases),
                         [](const testing::TestParamInfo<HostileCase> &info) { return std::string(info.param.name); });

} // namespace
