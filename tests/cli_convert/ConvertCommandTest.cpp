// `tabvault convert` as a user meets it: its help, the options that choose
// what is written, and every way a run can fail to start or fail part way,
// each with one clear line on stderr and its exit status.
#include "MariaDbClient.h"
#include "TabvaultProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include "RequiredInCi.h"

namespace {

std::string text(const QString &s)
{
    return s.toStdString();
}

QString nwind()
{
    return TabvaultProcess::fixture(QStringLiteral("nwind.mdb"));
}

#define REQUIRE_FIXTURES()                                                                                      \
    if (!QFile::exists(nwind()))                                                                                \
        TABVAULT_SKIP_UNLESS_CI() << "no nwind.mdb in " << text(TabvaultProcess::fixturesDir()) << " (TABVAULT_FIXTURES_DIR)"

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A refusal to start: exit status 2, one line on stderr, no log.
void expectRefused(const TabvaultResult &result, const QString &errorPart)
{
    EXPECT_FALSE(result.crashed);
    EXPECT_EQ(result.exitCode, 2) << text(result.err);
    EXPECT_TRUE(result.err.startsWith(QLatin1String("tabvault convert: "))) << text(result.err);
    EXPECT_TRUE(result.err.contains(errorPart)) << text(result.err);
    EXPECT_EQ(result.err.count(QLatin1Char('\n')), 1) << text(result.err);
}

// Writes a cut copy of a fixture into folder: the first bytes only.
QString cutCopy(const QTemporaryDir &folder, const QString &name, qint64 bytes)
{
    const QString path = folder.filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(readAll(nwind()).left(bytes));
    return path;
}

TEST(ConvertCommand, helpDescribesEveryOption)
{
    const TabvaultResult result = TabvaultProcess::run({QStringLiteral("convert"), QStringLiteral("--help")});
    EXPECT_EQ(result.exitCode, 0);
    for (const char *word : {"--dump", "--server", "KIND://USER@HOST[:PORT]/DATABASE", "--tables", "--structure-only",
                             "--keep-tables", "--dialect", "--jobs", "--timeout", "--ask-password", "TABVAULT_SERVER_PASSWORD",
                             "TABVAULT_SOURCE_PASSWORD", "Exit status", "1433", "3306", "5432", "sqlite:PATH",
                             "mssql|mysql|postgresql|sqlite"})
        EXPECT_TRUE(result.out.contains(QLatin1String(word))) << word;

    const TabvaultResult main = TabvaultProcess::run({QStringLiteral("--help")});
    EXPECT_EQ(main.exitCode, 0);
    EXPECT_TRUE(main.out.contains(QLatin1String("tabvault convert")));
}

TEST(ConvertCommand, badArgumentsStartNothing)
{
    REQUIRE_FIXTURES();
    QTemporaryDir folder;
    const QString dump = folder.filePath(QStringLiteral("out.sql"));
    const QString source = nwind();
    struct Case { QStringList args; const char *error; };
    const QList<Case> cases = {
            {{}, "no Access file named"},
            {{source, source, QStringLiteral("--dump"), dump}, "name one Access file only"},
            {{source, QStringLiteral("--frobnicate")}, "unknown option '--frobnicate'"},
            {{source, QStringLiteral("--dump")}, "'--dump' needs a value"},
            {{source, QStringLiteral("--dump"), dump, QStringLiteral("--dialect"), QStringLiteral("oracle")},
             "none of mssql, mysql, postgresql and sqlite"},
            {{source, QStringLiteral("--server"), QStringLiteral("localhost")}, "is not of the form"},
            {{source, QStringLiteral("--server"), QStringLiteral("pg://sa@localhost/db")},
             "none of mssql, mysql, postgresql and sqlite"},
            {{source, QStringLiteral("--server"), QStringLiteral("sqlite:")}, "names no file"},
            {{source, QStringLiteral("--server"), QStringLiteral("sqlite:x.db"), QStringLiteral("--dialect"),
              QStringLiteral("postgresql")},
             "--dialect differs"},
            {{source, QStringLiteral("--server"), QStringLiteral("mssql://localhost/db")}, "names no user"},
            {{source, QStringLiteral("--server"), QStringLiteral("mssql://sa@localhost")}, "names no database"},
            {{source, QStringLiteral("--server"), QStringLiteral("mssql://sa@localhost:99999/db")}, "from 1 to 65535"},
            {{source, QStringLiteral("--server"), QStringLiteral("mysql://sa:s3cret@localhost/db")},
             "TABVAULT_SERVER_PASSWORD"},
            {{source, QStringLiteral("--server"), QStringLiteral("mssql://sa@localhost/db"), QStringLiteral("--dialect"),
              QStringLiteral("mysql")},
             "--dialect differs"},
            {{source, QStringLiteral("--dump"), dump, QStringLiteral("--tables"), QStringLiteral("Orders,,Customers")},
             "empty name"},
            {{source, QStringLiteral("--dump"), dump, QStringLiteral("--tables"), QStringLiteral("Orders,Nope")},
             "has no user table 'Nope'"},
            {{source, QStringLiteral("--dump"), dump, QStringLiteral("--jobs"), QStringLiteral("0")},
             "--jobs '0' is not a number from 1 to 64"},
            {{source, QStringLiteral("--dump"), dump, QStringLiteral("--jobs=65")}, "--jobs '65' is not a number"},
            {{source, QStringLiteral("--dump"), dump, QStringLiteral("--jobs"), QStringLiteral("four")},
             "--jobs 'four' is not a number"},
            {{source, QStringLiteral("--dump"), dump, QStringLiteral("--jobs")}, "'--jobs' needs a value"},
            {{source, QStringLiteral("--server"), QStringLiteral("mysql://sa@localhost/db"), QStringLiteral("--timeout"),
              QStringLiteral("0")},
             "--timeout '0' is not a number of seconds from 1 to 86400"},
            {{source, QStringLiteral("--server"), QStringLiteral("mysql://sa@localhost/db"), QStringLiteral("--timeout=86401")},
             "--timeout '86401' is not a number of seconds"},
            {{source, QStringLiteral("--server"), QStringLiteral("mysql://sa@localhost/db"), QStringLiteral("--timeout"),
              QStringLiteral("soon")},
             "--timeout 'soon' is not a number of seconds"},
            {{source, QStringLiteral("--dump"), dump, QStringLiteral("--timeout"), QStringLiteral("5")},
             "--timeout needs --server"},
            {{source, QStringLiteral("--dump"), dump, QStringLiteral("--verify")}, "--verify needs --server"},
            {{source, QStringLiteral("--dump"), dump, QStringLiteral("--rejects"), folder.filePath(QStringLiteral("r.sql"))},
             "--rejects needs --server"},
            {{source, QStringLiteral("--server"), QStringLiteral("mysql://sa@localhost/db"), QStringLiteral("--dump"), dump,
              QStringLiteral("--rejects"), dump},
             "--dump and --rejects name the same file"},
            {{source, QStringLiteral("--dump"), dump, QStringLiteral("--report"), source}, "--report names the source itself"},
            {{source, QStringLiteral("--dump"), dump, QStringLiteral("--report")}, "'--report' needs a value"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(text(c.args.join(u' ')));
        const TabvaultResult result = TabvaultProcess::run(QStringList{QStringLiteral("convert")} + c.args);
        expectRefused(result, QLatin1String(c.error));
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_FALSE(result.err.contains(QLatin1String("s3cret")));
        EXPECT_FALSE(QFile::exists(dump));
    }
}

TEST(ConvertCommand, sourcesThatCannotBeReadGiveAClearError)
{
    REQUIRE_FIXTURES();
    QTemporaryDir folder;
    const QString foreign = folder.filePath(QStringLiteral("notes.mdb"));
    {
        QFile file(foreign);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("Dear diary, this is no database.\n").repeated(200));
    }
    const qint64 size = QFileInfo(nwind()).size();
    struct Case { QString source; int exitCode; const char *error; int errorLines; };
    const QList<Case> cases = {
            {folder.filePath(QStringLiteral("missing.mdb")), 2, "could not open the source", 1},
            {foreign, 2, "could not open the source", 1},
            {cutCopy(folder, QStringLiteral("torn.mdb"), 5000), 2, "could not open the source", 1},
            // Opens, but the definition of 'Umsätze' is beyond the cut: the
            // file says so when it opens, and that table is logged failed
            // (the tables before the cut arrive whole).
            {cutCopy(folder, QStringLiteral("halved.mdb"), size / 2 / 2048 * 2048), 1, "tables failed", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(text(c.source));
        const QString dump = folder.filePath(QStringLiteral("out.sql"));
        const TabvaultResult result = TabvaultProcess::run(
                {QStringLiteral("convert"), c.source, QStringLiteral("--dump"), dump});
        EXPECT_FALSE(result.crashed);
        EXPECT_EQ(result.exitCode, c.exitCode) << text(result.err);
        EXPECT_TRUE(result.err.contains(QLatin1String(c.error))) << text(result.err);
        EXPECT_EQ(result.err.count(QLatin1Char('\n')), c.errorLines) << text(result.err);
        if (c.exitCode == 1) {
            EXPECT_TRUE(result.err.contains(QStringLiteral("the definition of table 'Umsätze' cannot be read")))
                    << text(result.err);
            EXPECT_TRUE(result.out.contains(QStringLiteral("] Table 'Umsätze' failed: could not read the source table: ")))
                    << text(result.out);
            EXPECT_FALSE(result.out.contains(QLatin1String("] Table 'Orders' failed"))) << text(result.out);
        } else {
            EXPECT_FALSE(result.out.contains(QLatin1String("was successed converted"))) << text(result.out);
        }
        QFile::remove(dump);
    }
}

TEST(ConvertCommand, databasePasswordComesFromTheEnvironment)
{
    const QString file = TabvaultProcess::fixture(QStringLiteral("password.mdb"));
    if (!QFile::exists(file))
        TABVAULT_SKIP_UNLESS_CI() << "no password.mdb in " << text(TabvaultProcess::fixturesDir());
    QTemporaryDir folder;
    const QStringList args = {QStringLiteral("convert"), file, QStringLiteral("--dump"),
                              folder.filePath(QStringLiteral("out.sql"))};
    struct Case { const char *password; int exitCode; };
    for (const Case c : {Case{nullptr, 2}, Case{"letmein", 2}, Case{"UCANACCESS", 2}, Case{"ucanaccess", 0}}) {
        SCOPED_TRACE(c.password ? c.password : "no password");
        QProcessEnvironment environment;
        if (c.password)
            environment.insert(QStringLiteral("TABVAULT_SOURCE_PASSWORD"), QString::fromLatin1(c.password));
        const TabvaultResult result = TabvaultProcess::run(args, environment);
        EXPECT_EQ(result.exitCode, c.exitCode) << text(result.err);
        if (c.exitCode == 2) {
            expectRefused(result, QStringLiteral("password"));
            EXPECT_FALSE(result.err.contains(QLatin1String(c.password ? c.password : "ucanaccess")));
        }
    }
}

TEST(ConvertCommand, unwritableDumpFileInADumpOnlyRunStartsNothing)
{
    REQUIRE_FIXTURES();
    QTemporaryDir folder;
    const QString dump = folder.filePath(QStringLiteral("no such folder/out.sql"));
    const TabvaultResult result = TabvaultProcess::run({QStringLiteral("convert"), nwind(), QStringLiteral("--dump"), dump});
    expectRefused(result, QStringLiteral("Could not write the dump file '%1': No such file or directory").arg(dump));
    EXPECT_FALSE(result.out.contains(QLatin1String("Start processing table")));
}

TEST(ConvertCommand, sourceIsNeverTheDumpFile)
{
    REQUIRE_FIXTURES();
    QTemporaryDir folder;
    const QString copy = cutCopy(folder, QStringLiteral("copy.mdb"), QFileInfo(nwind()).size());
    const QByteArray before = readAll(copy);
    const TabvaultResult result = TabvaultProcess::run({QStringLiteral("convert"), copy, QStringLiteral("--dump"), copy});
    expectRefused(result, QStringLiteral("it is the source database"));
    EXPECT_EQ(readAll(copy), before);
}

// A hard link has a name of its own but is the same file: comparing paths
// would let the run empty the source.
TEST(ConvertCommand, aHardLinkToTheSourceIsNeverTheDumpFile)
{
    REQUIRE_FIXTURES();
    QTemporaryDir folder;
    const QString copy = cutCopy(folder, QStringLiteral("copy.mdb"), QFileInfo(nwind()).size());
    const QString link = folder.filePath(QStringLiteral("link.sql"));
    ASSERT_EQ(::link(QFile::encodeName(copy).constData(), QFile::encodeName(link).constData()), 0);
    const QByteArray before = readAll(copy);
    const TabvaultResult result = TabvaultProcess::run({QStringLiteral("convert"), copy, QStringLiteral("--dump"), link});
    expectRefused(result, QStringLiteral("it is the source database"));
    EXPECT_EQ(readAll(copy), before);
}

// stdout closed by its reader before the run writes its log: the run still
// writes the whole script, says once on stderr that the log was cut, and
// its exit status is not that of a clean run.
TEST(ConvertCommand, aClosedLogStreamDoesNotStopTheRun)
{
    REQUIRE_FIXTURES();
    QTemporaryDir folder;
    const QString dump = folder.filePath(QStringLiteral("out.sql"));
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);   // no reader: every write to the pipe fails
    QProcess process;
    const int writeEnd = ends[1];
    process.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    process.start(QStringLiteral(TABVAULT_BINARY), {QStringLiteral("convert"), nwind(), QStringLiteral("--dump"), dump});
    ASSERT_TRUE(process.waitForFinished(120000));
    ::close(writeEnd);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "killed by a signal";
    EXPECT_EQ(process.exitCode(), 1) << text(err);
    EXPECT_EQ(err.count(QLatin1String("the log could not be written to stdout (Broken pipe)")), 1) << text(err);
    // The script is whole: every table of the file is in it.
    const QByteArray script = readAll(dump);
    EXPECT_EQ(script.count("Create table "), TabvaultProcess::referenceTables(nwind()).size());
}

// The closing report's total line ("Total: 8 tables  ...  1 converted,
// 1 failed, 6 not started"): the number of tables and the counts by status.
std::pair<int, QString> reportTotals(const QString &log)
{
    for (const QString &line : log.section(QStringLiteral("Closing report\r\n"), 1).split(QStringLiteral("\r\n"))) {
        const QRegularExpressionMatch total = QRegularExpression(QStringLiteral("^Total: (\\d+) tables ")).match(line);
        if (total.hasMatch())
            return {total.captured(1).toInt(), line.section(QStringLiteral("  "), -1)};
    }
    return {-1, QString()};
}

// A file system that takes no more of the script stops a dump-only run: the
// summary on stderr counts the tables it never reached, as the report does.
TEST(ConvertCommand, aScriptCutByTheFileSystemCountsTheTablesNeverReached)
{
    REQUIRE_FIXTURES();
    QTemporaryDir folder;
    const QString dump = folder.filePath(QStringLiteral("out.sql"));
    QProcess process;
    process.setChildProcessModifier([] {
        // Past the limit a write fails with EFBIG instead of ending the program.
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit small{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &small);
    });
    process.start(QStringLiteral(TABVAULT_BINARY), {QStringLiteral("convert"), nwind(), QStringLiteral("--dump"), dump});
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 1) << text(err);
    EXPECT_TRUE(out.contains(QStringLiteral("Could not write the dump file '%1': File too large").arg(dump)))
            << text(out);
    const auto [tables, statuses] = reportTotals(out);
    EXPECT_EQ(tables, TabvaultProcess::referenceTables(nwind()).size()) << text(out);
    const QRegularExpressionMatch counts =
            QRegularExpression(QStringLiteral("(?:^|, )1 failed, (\\d+) not started$")).match(statuses);
    ASSERT_TRUE(counts.hasMatch()) << text(out);
    EXPECT_GT(counts.captured(1).toInt(), 0);
    EXPECT_TRUE(err.contains(QStringLiteral("tabvault convert: 1 of %1 tables failed, %2 not started; the log says why")
                                     .arg(tables)
                                     .arg(counts.captured(1))))
            << text(err);
}

// A name of the file that holds line breaks is shown escaped in the log, the
// closing report and the table list: it never forges a line of its own.
TEST(ConvertCommand, namesWithLineBreaksNeverStartALineOfTheirOwn)
{
    const QString source = TabvaultProcess::fixture(QStringLiteral("hostile/lineBreakNames.mdb"));
    if (!QFile::exists(source))
        TABVAULT_SKIP_UNLESS_CI() << "no " << text(source);
    QTemporaryDir folder;
    const TabvaultResult converted = TabvaultProcess::run(
            {QStringLiteral("convert"), source, QStringLiteral("--dump"), folder.filePath(QStringLiteral("out.sql"))});
    const TabvaultResult listed = TabvaultProcess::run({QStringLiteral("tables"), source});
    EXPECT_EQ(listed.exitCode, 0) << text(listed.err);
    const QString escaped = QStringLiteral("t\\r\\nGO\\r\\nDROP TABLE y;\\r\\nGO\\r\\n--");
    for (const TabvaultResult *result : {&converted, &listed}) {
        EXPECT_TRUE(result->out.contains(escaped)) << text(result->out);
        for (const QString &stream : {result->out, result->err})
            for (const QString &line : stream.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r"))))
                for (const char *forged : {"GO", "DROP TABLE y;", "--", "t"})
                    EXPECT_NE(line.trimmed(), QLatin1String(forged)) << text(stream);
    }
    EXPECT_EQ(listed.out.count(QLatin1Char('\n')), 1) << text(listed.out);
}

TEST(ConvertCommand, scriptNamedAfterTheSourceByDefaultButNeverReplaced)
{
    REQUIRE_FIXTURES();
    QTemporaryDir folder;
    const QStringList args = {QStringLiteral("convert"), nwind(), QStringLiteral("--tables"), QStringLiteral("Shippers")};
    const TabvaultResult first = TabvaultProcess::run(args, {}, folder.path());
    EXPECT_EQ(first.exitCode, 0) << text(first.err);
    const QByteArray script = readAll(folder.filePath(QStringLiteral("nwind.sql")));
    EXPECT_TRUE(script.startsWith("SET QUOTED_IDENTIFIER ON;\r\nSET ANSI_NULLS ON;\r\n"
                                  "Drop table if exists shippers;\r\nCreate table shippers("))
            << script.left(200).data();

    const TabvaultResult second = TabvaultProcess::run(args, {}, folder.path());
    expectRefused(second, QStringLiteral("'nwind.sql' exists already"));
    EXPECT_EQ(readAll(folder.filePath(QStringLiteral("nwind.sql"))), script);
}

TEST(ConvertCommand, optionsChooseTablesAndStatements)
{
    REQUIRE_FIXTURES();
    QTemporaryDir folder;
    const QString dump = folder.filePath(QStringLiteral("out.sql"));
    struct Case { QStringList options; QStringList starts; int drops; int creates; int inserts; };
    const QList<Case> cases = {
            // Catalogue order, whatever the order given; names match as Access matches them.
            {{QStringLiteral("--tables"), QStringLiteral("shippers,Categories")},
             {QStringLiteral("Shippers"), QStringLiteral("Categories")}, 2, 2, 3 + 8},
            {{QStringLiteral("--tables"), QStringLiteral("Shippers"), QStringLiteral("--structure-only")},
             {QStringLiteral("Shippers")}, 1, 1, 0},
            {{QStringLiteral("--tables=Shippers"), QStringLiteral("--keep-tables")}, {QStringLiteral("Shippers")}, 0, 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(text(c.options.join(u' ')));
        const TabvaultResult result = TabvaultProcess::run(
                QStringList{QStringLiteral("convert"), nwind(), QStringLiteral("--dump"), dump} + c.options);
        EXPECT_EQ(result.exitCode, 0) << text(result.err);
        QStringList started;
        for (const QString &line : result.out.split(QStringLiteral("\r\n")))
            if (line.contains(QLatin1String("] Start processing table '")))
                started.append(line.section(u'\'', 1, -2));
        EXPECT_EQ(started, c.starts);
        const QByteArray script = "\n" + readAll(dump);
        EXPECT_EQ(script.count("\nDrop table if exists "), c.drops);
        EXPECT_EQ(script.count("\nCreate table "), c.creates);
        EXPECT_EQ(script.count("\nInsert into "), c.inserts);
    }
}

TEST(ConvertCommand, refusedLoginStartsNothing)
{
    REQUIRE_FIXTURES();
    const std::optional<MariaDbClient> server = MariaDbClient::fromEnvironment();
    if (!server)
        TABVAULT_SKIP_UNLESS_CI() << text(MariaDbClient::skipReason());
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TABVAULT_SERVER_PASSWORD"), QStringLiteral("not-the-password"));
    const QString database = MariaDbClient::uniqueDatabase(QStringLiteral("refused"));
    const TabvaultResult result = TabvaultProcess::run(
            {QStringLiteral("convert"), nwind(), QStringLiteral("--server"), server->serverArgument(database)}, environment);
    expectRefused(result, QStringLiteral("could not connect to %1@%2:%3").arg(server->user, server->host, server->port));
    EXPECT_FALSE(result.err.contains(QLatin1String("not-the-password")));
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(server->query(QStringLiteral("SHOW DATABASES LIKE '%1'").arg(database)).isEmpty());
}

TEST(ConvertCommand, unwritableDumpFileBesideAServerStillConvertsButFails)
{
    REQUIRE_FIXTURES();
    const std::optional<MariaDbClient> server = MariaDbClient::fromEnvironment();
    if (!server)
        TABVAULT_SKIP_UNLESS_CI() << text(MariaDbClient::skipReason());
    QTemporaryDir folder;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TABVAULT_SERVER_PASSWORD"), server->password);
    const QString database = MariaDbClient::uniqueDatabase(QStringLiteral("both"));
    const QString dump = folder.filePath(QStringLiteral("no such folder/out.sql"));
    const TabvaultResult result = TabvaultProcess::run(
            {QStringLiteral("convert"), nwind(), QStringLiteral("--server"), server->serverArgument(database),
             QStringLiteral("--dump"), dump, QStringLiteral("--tables"), QStringLiteral("Shippers")},
            environment);
    EXPECT_EQ(result.exitCode, 1) << text(result.err);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Could not write the dump file '%1'").arg(dump))) << text(result.err);
    EXPECT_TRUE(result.out.contains(QStringLiteral("] Could not write the dump file '%1'").arg(dump)));
    EXPECT_TRUE(result.out.contains(QLatin1String("] Table 'Shippers' was successed converted")));
    EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM %1.shippers").arg(MariaDbClient::identifier(database))),
              QStringList{QStringLiteral("3")});
    server->query(QStringLiteral("DROP DATABASE %1").arg(MariaDbClient::identifier(database)));
}

// Ctrl-C, and the signals of a closed terminal or a stopping system, which
// count as closing the window does: a confirmed Cancel.
class ConvertCommandSignal : public testing::TestWithParam<int>
{
};

TEST_P(ConvertCommandSignal, endsTheTableInProgressAndSaysSo)
{
    REQUIRE_FIXTURES();
    const std::optional<MariaDbClient> server = MariaDbClient::fromEnvironment();
    if (!server)
        TABVAULT_SKIP_UNLESS_CI() << "a run into the server is the one slow enough to interrupt; " << text(MariaDbClient::skipReason());
    QTemporaryDir folder;
    const QString dump = folder.filePath(QStringLiteral("out.sql"));
    const QString database = MariaDbClient::uniqueDatabase(QStringLiteral("cancelled"));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TABVAULT_SERVER_PASSWORD"), server->password);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TABVAULT_BINARY),
                  {QStringLiteral("convert"), nwind(), QStringLiteral("--server"), server->serverArgument(database),
                   QStringLiteral("--dump"), dump});
    ASSERT_TRUE(process.waitForStarted());
    // The log reaches stdout as the run goes, so the first table's line says
    // the run is under way; Order Details, 2155 rows, comes first.
    QByteArray out;
    while (!out.contains("Start processing table") && process.waitForReadyRead(30000))
        out += process.readAllStandardOutput();
    ASSERT_TRUE(out.contains("Start processing table")) << out.data();
    ::kill(pid_t(process.processId()), GetParam());
    ASSERT_TRUE(process.waitForFinished(60000));
    out += process.readAllStandardOutput();
    const QString log = QString::fromUtf8(out);
    const QString err = QString::fromUtf8(process.readAllStandardError());

    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1) << text(err);
    EXPECT_TRUE(log.contains(QLatin1String("\r\n\r\n[")) && log.contains(QLatin1String("] Canceled by user .....\r\n")))
            << text(log);
    // The log ends with its elapsed time; the closing report follows it.
    EXPECT_TRUE(log.contains(QLatin1String(" s taken)\r\n\r\nClosing report\r\n"))) << text(log);
    EXPECT_FALSE(log.contains(QLatin1String("Table 'Umsätze'"))) << "a table after the cancel was started";
    const QStringList reportLines = log.section(QStringLiteral("Closing report\r\n"), 1).split(QStringLiteral("\r\n"));
    ASSERT_GT(reportLines.size(), 3) << text(log);
    // The table in progress when the signal came is incomplete, the ones after it not started.
    EXPECT_EQ(reportLines.filter(QRegularExpression(QStringLiteral(" incomplete$"))).size(), 1) << text(log);
    for (const QString &line : reportLines)
        if (line.startsWith(QLatin1String("Umsätze")))
            EXPECT_TRUE(line.endsWith(QLatin1String("not started"))) << text(line);
    // The summary counts every table, the ones the cancel left unstarted too.
    const auto [tables, statuses] = reportTotals(log);
    EXPECT_TRUE(statuses.contains(QLatin1String("not started"))) << text(log);
    EXPECT_TRUE(err.contains(QStringLiteral("tabvault convert: cancelled; the table in progress ended early (%1 tables: %2)")
                                     .arg(tables)
                                     .arg(statuses)))
            << text(err);
    // The script was closed whole: every line it has is a finished statement.
    const QByteArray script = readAll(dump);
    EXPECT_TRUE(script.isEmpty() || script.endsWith(";\r\n"));
    server->query(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(MariaDbClient::identifier(database)));
}

INSTANTIATE_TEST_SUITE_P(InterruptAndStop, ConvertCommandSignal, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int> &info) { return std::string(sigabbrev_np(info.param)); });

TEST(ConvertCommand, progressBarOnATerminalOnly)
{
    REQUIRE_FIXTURES();
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty())
        TABVAULT_SKIP_UNLESS_CI() << "no script(1) to give the command a terminal";
    QTemporaryDir folder;
    const QString dump = folder.filePath(QStringLiteral("out.sql"));
    const QStringList args = {QStringLiteral("convert"), nwind(), QStringLiteral("--dump"), dump,
                              QStringLiteral("--tables"), QStringLiteral("Order Details")};

    // No terminal: stderr stays empty.
    const TabvaultResult plain = TabvaultProcess::run(args);
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_TRUE(plain.err.isEmpty()) << text(plain.err);

    // A terminal: the bar shows the table, its rows and the speed.
    QString command = QStringLiteral("'%1'").arg(QStringLiteral(TABVAULT_BINARY));
    for (const QString &arg : args)
        command += QStringLiteral(" '%1'").arg(arg);
    QProcess process;
    process.start(script, {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"), command, QStringLiteral("/dev/null")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString screen = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << text(screen);
    EXPECT_TRUE(screen.contains(QLatin1String("Order Details  ["))) << text(screen);
    EXPECT_TRUE(screen.contains(QLatin1String(" of 2155 rows, "))) << text(screen);
    EXPECT_TRUE(screen.contains(QLatin1String(" rows/s"))) << text(screen);
}

} // namespace

namespace {

TEST(ConvertCommand, askedPasswordIsReadWithoutEcho)
{
    const QString file = TabvaultProcess::fixture(QStringLiteral("password.mdb"));
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (!QFile::exists(file) || script.isEmpty())
        TABVAULT_SKIP_UNLESS_CI() << "needs password.mdb in the fixtures and script(1) for a terminal";
    QTemporaryDir folder;
    const QString command = QStringLiteral("'%1' convert '%2' --ask-password --dump '%3'")
                                    .arg(QStringLiteral(TABVAULT_BINARY), file, folder.filePath(QStringLiteral("out.sql")));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TABVAULT_SOURCE_PASSWORD"));
    process.setProcessEnvironment(environment);
    process.start(script, {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"), command, QStringLiteral("/dev/null")});
    ASSERT_TRUE(process.waitForStarted());
    // Typed only once asked: input typed ahead is dropped when echo goes off.
    QByteArray screen;
    while (!screen.contains("Password of") && process.waitForReadyRead(30000))
        screen += process.readAllStandardOutput();
    ASSERT_TRUE(screen.contains("Password of")) << screen.data();
    // The prompt comes just before echo goes off; give that a moment.
    QThread::msleep(300);
    process.write("ucanaccess\n");
    ASSERT_TRUE(process.waitForFinished(60000));
    screen += process.readAllStandardOutput();
    EXPECT_EQ(process.exitCode(), 0) << screen.data();
    EXPECT_FALSE(screen.contains("ucanaccess")) << screen.data();
    EXPECT_TRUE(screen.contains("has no user tables")) << screen.data();
}

// Ctrl-C at the password prompt ends the program with the terminal's echo
// back on: the user's shell must not go on typing blind.
TEST(ConvertCommand, ctrlCAtThePasswordPromptLeavesEchoOn)
{
    const QString file = TabvaultProcess::fixture(QStringLiteral("password.mdb"));
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (!QFile::exists(file) || script.isEmpty())
        TABVAULT_SKIP_UNLESS_CI() << "needs password.mdb in the fixtures and script(1) for a terminal";
    QTemporaryDir folder;
    // The shell's own trap keeps it alive past the Ctrl-C to report the
    // terminal's state; a trap with a command does not pass on to the child.
    const QString command = QStringLiteral("trap 'echo shell-interrupted' INT; '%1' convert '%2' --ask-password --dump '%3'; "
                                           "echo exit=$?; stty -a")
                                    .arg(QStringLiteral(TABVAULT_BINARY), file, folder.filePath(QStringLiteral("out.sql")));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TABVAULT_SOURCE_PASSWORD"));
    process.setProcessEnvironment(environment);
    process.start(script, {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"), command, QStringLiteral("/dev/null")});
    ASSERT_TRUE(process.waitForStarted());
    QByteArray screen;
    while (!screen.contains("Password of") && process.waitForReadyRead(30000))
        screen += process.readAllStandardOutput();
    ASSERT_TRUE(screen.contains("Password of")) << screen.data();
    process.write("\x03");
    ASSERT_TRUE(process.waitForFinished(60000));
    screen += process.readAllStandardOutput();
    EXPECT_TRUE(screen.contains("exit=130")) << screen.data();
    EXPECT_TRUE(screen.contains(" echo ")) << screen.data();
    EXPECT_FALSE(screen.contains("-echo ")) << screen.data();
}

} // namespace
