// tabvault convert against a MariaDB server of this suite's own whose
// settings are hostile to the data (a global sql_mode that turns backslash
// escapes off and strictness off, a latin1 database, a tiny packet limit,
// triggers that change values, logins without the right to create
// databases), or that goes away under the run. Each test changes what it
// needs and restores it; nothing may change a value in silence.
#include "FaultSource.h"
#include "FreezingRelay.h"
#include "JetDatabaseWriter.h"
#include "LossCounts.h"
#include "MariaDbClient.h"
#include "PrivateMariaDb.h"
#include "TabvaultProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include "RequiredInCi.h"

namespace {

std::unique_ptr<PrivateMariaDb> server;
QString serverProblem;

class ServerEnvironment : public testing::Environment
{
public:
    void SetUp() override { server = PrivateMariaDb::start(&serverProblem); }
    void TearDown() override { server.reset(); }
};
const testing::Environment *const environment = testing::AddGlobalTestEnvironment(new ServerEnvironment);

std::string text(const QString &s)
{
    return s.toStdString();
}

// The values the texts table holds: what a changed escape or character set
// would spoil.
const QStringList texts = {QStringLiteral("Αθήνα"), QStringLiteral("back\\slash \\n stays"),
                           QStringLiteral("line\r\nbreak"), QStringLiteral("O'Brien")};

QString hexOf(const QString &value)
{
    return QString::fromLatin1(value.toUtf8().toHex().toUpper());
}

class ServerFault : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!server)
            TABVAULT_SKIP_UNLESS_CI() << text(serverProblem);
        ASSERT_TRUE(folder.isValid());
        source = folder.filePath(QStringLiteral("texts.mdb"));
        JetDatabaseWriter db(source);
        TableSchema schema;
        schema.name = QStringLiteral("Texts");
        schema.columns = {{QStringLiteral("ID"), Jet4::TypeLong}, {QStringLiteral("Note"), Jet4::TypeText, 100}};
        TableWriter &table = db.beginTable(schema);
        for (qsizetype i = 0; i < texts.size(); ++i)
            table.addRow({std::int64_t(i + 1), texts[i]});
        db.finish();
    }
    void TearDown() override
    {
        if (!server)
            return;   // stopped by the test
        for (const QString &sql : restore)
            server->run(sql);
        for (const QString &database : databases)
            server->run(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(MariaDbClient::identifier(database)));
    }

    // A global setting for this test only.
    void setGlobal(const QString &name, const QString &value)
    {
        const QString was = server->value(QStringLiteral("SELECT @@GLOBAL.%1").arg(name));
        bool number = false;
        was.toLongLong(&number);
        restore.prepend(QStringLiteral("SET GLOBAL %1 = %2").arg(name, number ? was : QLatin1Char('\'') + was + QLatin1Char('\'')));
        server->run(QStringLiteral("SET GLOBAL %1 = %2").arg(name, value));
    }
    // Starts `tabvault convert FILE --server LOGIN/DB MORE...` with the
    // login's password in the environment, as a user's script would.
    void startConvert(QProcess &run, const QString &file, const MariaDbClient &login, const QString &db,
                      const QStringList &more = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TABVAULT_SERVER_PASSWORD"), login.password);
        run.setProcessEnvironment(environment);
        run.setWorkingDirectory(folder.path());
        run.start(QStringLiteral(TABVAULT_BINARY),
                  QStringList{QStringLiteral("convert"), file, QStringLiteral("--server"), login.serverArgument(db)}
                          + more);
    }
    // Whether more than `rows` rows are on the server (count is the query
    // that counts them) while the run still runs.
    bool waitForRows(const QProcess &run, const QString &count, qint64 rows)
    {
        for (int i = 0; i < 600 && run.state() == QProcess::Running; ++i) {
            if (server->client().query(count).value(0).toLongLong() > rows)
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    // Resumed, the server keeps what it had been sent: at least the rows the
    // log counts, and at most the batches that were on their way besides.
    void expectTheServerHoldsWhatTheLogCounts(const QString &count, qint64 counted)
    {
        QThread::msleep(500);
        const qint64 onTheServer = server->client().query(count).value(0).toLongLong();
        EXPECT_LE(counted, onTheServer);
        EXPECT_LE(onTheServer, counted + 4 * 1000);
    }
    QString database(const QString &stem, const QString &characterSet = QString())
    {
        const QString name = MariaDbClient::uniqueDatabase(stem);
        databases.append(name);
        if (!characterSet.isEmpty())
            server->run(QStringLiteral("CREATE DATABASE %1 CHARACTER SET %2").arg(MariaDbClient::identifier(name), characterSet));
        return name;
    }
    TabvaultResult convert(const QString &file, const QString &into, QStringList more = {},
                           const QString &user = QString(), const QString &password = QString())
    {
        MariaDbClient login = server->client();
        if (!user.isEmpty()) {
            login.user = user;
            login.password = password;
        }
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("TABVAULT_SERVER_PASSWORD"), login.password);
        return TabvaultProcess::run(QStringList{QStringLiteral("convert"), file, QStringLiteral("--server"),
                                                login.serverArgument(into)}
                                            + more,
                                    environment, folder.path());
    }
    QStringList noteHexes(const QString &db) const
    {
        return server->client().query(
                QStringLiteral("SELECT HEX(note) FROM %1.texts ORDER BY id").arg(MariaDbClient::identifier(db)));
    }
    static QStringList expectedHexes()
    {
        QStringList hexes;
        for (const QString &value : texts)
            hexes.append(hexOf(value));
        return hexes;
    }

    QTemporaryDir folder;
    QString source;
    QStringList restore;
    QStringList databases;
};

// Backslash escapes off, strictness off and a latin1 database: the run's
// session and its tables carry their own settings, so every character
// arrives; the script does the same for a client under those settings.
TEST_F(ServerFault, hostileServerSettingsChangeNoValueOnTheServerOrFromTheScript)
{
    setGlobal(QStringLiteral("sql_mode"), QStringLiteral("'NO_BACKSLASH_ESCAPES'"));
    setGlobal(QStringLiteral("character_set_server"), QStringLiteral("'latin1'"));
    const QString direct = database(QStringLiteral("hostile direct"), QStringLiteral("latin1"));
    const QString loaded = database(QStringLiteral("hostile loaded"), QStringLiteral("latin1"));
    const QString script = folder.filePath(QStringLiteral("texts.sql"));

    const TabvaultResult result = convert(source, direct, {QStringLiteral("--dump"), script});
    ASSERT_EQ(result.exitCode, 0) << text(result.err) << text(result.out);
    EXPECT_EQ(noteHexes(direct), expectedHexes());

    // The script starts with the session it needs, then loads exactly.
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("SET NAMES utf8mb4;\r\nSET sql_mode = '"));
    QString error;
    ASSERT_TRUE(server->client().load(loaded, script, &error)) << text(error);
    EXPECT_EQ(noteHexes(loaded), expectedHexes());
}

// A value the server changes as it stores it (here a kept table's column
// that rounds to one decimal, which the server tells only in a note) is a
// loss of that row: the table fails and the log names what the server said.
TEST_F(ServerFault, aStatementTheServerRunsWithWarningsFailsTheTable)
{
    const QString amounts = folder.filePath(QStringLiteral("amounts.mdb"));
    {
        JetDatabaseWriter db(amounts);
        TableSchema schema;
        schema.name = QStringLiteral("Amounts");
        schema.columns = {{QStringLiteral("ID"), Jet4::TypeLong}, {QStringLiteral("Amount"), Jet4::TypeDouble}};
        TableWriter &table = db.beginTable(schema);
        table.addRow({std::int64_t(1), 1.5});
        table.addRow({std::int64_t(2), 2.25});
        db.finish();
    }
    const QString db = database(QStringLiteral("warned"), QStringLiteral("utf8mb4"));
    server->run(QStringLiteral("CREATE TABLE %1.amounts (id int, amount decimal(5,1))").arg(MariaDbClient::identifier(db)));

    const TabvaultResult result = convert(amounts, db, {QStringLiteral("--keep-tables")});
    EXPECT_EQ(result.exitCode, 1) << text(result.out);
    EXPECT_TRUE(result.out.contains(QStringLiteral("Table 'Amounts' failed: ")));
    EXPECT_TRUE(result.out.contains(QStringLiteral("the server changed what it was sent (1 warnings), first: Note 1265: "
                                                   "Data truncated for column 'amount'")))
            << text(result.out);
    EXPECT_FALSE(result.out.contains(QStringLiteral("was successed converted")));
}

// The same in batches of a thousand rows: the server does not say which
// rows of a batch it changed, so every row of each changed batch counts as
// a refused row, and each is kept in the rejects file with the server's text.
TEST_F(ServerFault, rowsOfABatchTheServerRunsWithWarningsAreRefusedRowsKeptInTheRejectsFile)
{
    const qint64 rows = 2500;
    const QString amounts = folder.filePath(QStringLiteral("amounts.mdb"));
    {
        JetDatabaseWriter db(amounts);
        TableSchema schema;
        schema.name = QStringLiteral("Amounts");
        schema.columns = {{QStringLiteral("ID"), Jet4::TypeLong}, {QStringLiteral("Amount"), Jet4::TypeDouble}};
        TableWriter &table = db.beginTable(schema);
        for (qint64 id = 1; id <= rows; ++id)
            table.addRow({std::int64_t(id), double(id) + 0.25});
        db.finish();
    }
    const QString db = database(QStringLiteral("warnedbatches"), QStringLiteral("utf8mb4"));
    server->run(QStringLiteral("CREATE TABLE %1.amounts (id int, amount decimal(6,1)) ENGINE=InnoDB")
                        .arg(MariaDbClient::identifier(db)));
    const QString rejects = folder.filePath(QStringLiteral("amounts.rejected.sql"));
    const QString report = folder.filePath(QStringLiteral("amounts.json"));

    const TabvaultResult result = convert(amounts, db,
                                          {QStringLiteral("--keep-tables"), QStringLiteral("--rejects"), rejects,
                                           QStringLiteral("--report"), report});
    EXPECT_EQ(result.exitCode, 1) << text(result.out);
    EXPECT_TRUE(result.out.contains(QStringLiteral("the server changed what it was sent"))) << text(result.out);
    EXPECT_TRUE(result.out.contains(QStringLiteral("Refused rows: %1 kept in %2").arg(rows).arg(rejects)))
            << text(result.out);
    QFile kept(rejects);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QString keptText = QString::fromUtf8(kept.readAll());
    EXPECT_EQ(keptText.count(QLatin1String("-- Table 'Amounts' refused this row: the server changed what it was sent")),
              rows);
    EXPECT_EQ(keptText.count(QLatin1String("Insert into ")), rows);
    QFile json(report);
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QJsonObject table = QJsonDocument::fromJson(json.readAll()).object().value(QStringLiteral("tables")).toArray()
                                      .at(0).toObject();
    EXPECT_EQ(table.value(QStringLiteral("rowsRefused")).toInteger(), rows);
    EXPECT_EQ(table.value(QStringLiteral("rowsWritten")).toInteger(), 0);
}

// --keep-tables: a table of the same columns (in any order) gets the rows
// appended into the right columns; one of other columns gets nothing and
// the table fails saying why.
TEST_F(ServerFault, keptTablesTakeRowsOnlyWhenTheirColumnsAreTheSourceTables)
{
    const QString same = database(QStringLiteral("kept same"), QStringLiteral("utf8mb4"));
    server->run(QStringLiteral("CREATE TABLE %1.texts (note varchar(100), id int) CHARACTER SET utf8mb4")
                        .arg(MariaDbClient::identifier(same)));
    server->run(QStringLiteral("INSERT INTO %1.texts VALUES ('already there', 0)").arg(MariaDbClient::identifier(same)));
    TabvaultResult result = convert(source, same, {QStringLiteral("--keep-tables")});
    EXPECT_EQ(result.exitCode, 0) << text(result.out) << text(result.err);
    EXPECT_TRUE(result.out.contains(QStringLiteral("Table 'Texts' was successed converted"))) << text(result.out);
    EXPECT_EQ(noteHexes(same), QStringList{hexOf(QStringLiteral("already there"))} + expectedHexes());

    const QString other = database(QStringLiteral("kept other"), QStringLiteral("utf8mb4"));
    server->run(QStringLiteral("CREATE TABLE %1.texts (id int, remark varchar(100), extra int)")
                        .arg(MariaDbClient::identifier(other)));
    result = convert(source, other, {QStringLiteral("--keep-tables")});
    EXPECT_EQ(result.exitCode, 1) << text(result.out);
    EXPECT_TRUE(result.out.contains(QStringLiteral(
            "Table 'Texts' failed: the destination already has a table 'texts' with other columns (id, remark, extra) "
            "than the source's (id, note); nothing was sent to it")))
            << text(result.out);
    EXPECT_EQ(server->value(QStringLiteral("SELECT COUNT(*) FROM %1.texts").arg(MariaDbClient::identifier(other))),
              QStringLiteral("0"));
    // None of its rows counts as written: the closing report says 0.
    EXPECT_TRUE(result.out.contains(QRegularExpression(QStringLiteral("\r\nTexts +4 +0 +0 +0 "))))
            << text(result.out);
}

// A login that may use an existing database but not create databases loads
// into that one (nothing asks to create it); a database it may not create
// stops the command before its first table with the server's reason.
TEST_F(ServerFault, aDatabaseThatCannotBeCreatedStopsTheCommandWithTheServersReason)
{
    const QString granted = database(QStringLiteral("granted"), QStringLiteral("utf8mb4"));
    const QString user = QStringLiteral("limited_%1").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("limited-Pass-1");
    for (const char *from : {"127.0.0.1", "localhost"}) {
        server->run(QStringLiteral("CREATE USER '%1'@'%2' IDENTIFIED BY '%3'").arg(user, QLatin1String(from), password));
        server->runAsAdministrator(QStringLiteral("GRANT ALL ON %1.* TO '%2'@'%3'")
                                           .arg(MariaDbClient::identifier(granted), user, QLatin1String(from)));
        restore.append(QStringLiteral("DROP USER IF EXISTS '%1'@'%2'").arg(user, QLatin1String(from)));
    }

    TabvaultResult result = convert(source, granted, {}, user, password);
    EXPECT_EQ(result.exitCode, 0) << text(result.err) << text(result.out);
    EXPECT_EQ(noteHexes(granted), expectedHexes());

    const QString missing = MariaDbClient::uniqueDatabase(QStringLiteral("not allowed"));
    result = convert(source, missing, {}, user, password);
    EXPECT_EQ(result.exitCode, 2) << text(result.out);
    EXPECT_TRUE(result.err.contains(QStringLiteral("could not create or select the database '%1': ").arg(missing)))
            << text(result.err);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Access denied for user '%1'").arg(user))) << text(result.err);
    EXPECT_TRUE(result.out.contains(QStringLiteral("Could not create or select the database '%1': Access denied").arg(missing)))
            << text(result.out);
    EXPECT_FALSE(result.out.contains(QStringLiteral("Start processing table"))) << text(result.out);
    EXPECT_TRUE(result.out.contains(QStringLiteral(
            "Table 'Texts' was not converted: the database could not be created or selected")))
            << text(result.out);
}

// While a run holds its database, a second run into it is refused at once
// and touches nothing.
TEST_F(ServerFault, aSecondRunIntoADatabaseInUseIsRefused)
{
    const QString db = database(QStringLiteral("in use"), QStringLiteral("utf8mb4"));
    // Another session holds the run's lock on the database, as a first run would.
    QProcess holder;
    holder.setProcessEnvironment([] {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MYSQL_PWD"), server->client().password);
        return environment;
    }());
    const QString lock = QStringLiteral("CONCAT('tabvault:', MD5('tabvault:%1'))").arg(db);
    holder.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=TCP"),
                                             QStringLiteral("-h"), server->client().host, QStringLiteral("-P"),
                                             server->client().port, QStringLiteral("-u"), server->client().user,
                                             QStringLiteral("-e"),
                                             QStringLiteral("SELECT GET_LOCK(%1, 0), SLEEP(60)").arg(lock)});
    ASSERT_TRUE(holder.waitForStarted());
    bool held = false;
    for (int i = 0; i < 100 && !held; ++i) {
        held = !server->value(QStringLiteral("SELECT IS_USED_LOCK(%1)").arg(lock)).startsWith(QLatin1String("NULL"));
        if (!held)
            QThread::msleep(100);
    }
    ASSERT_TRUE(held);

    const TabvaultResult result = convert(source, db);
    holder.kill();
    holder.waitForFinished();
    EXPECT_EQ(result.exitCode, 2) << text(result.out);
    EXPECT_TRUE(result.err.contains(QStringLiteral("another run is converting into the database '%1' now").arg(db)))
            << text(result.err);
    EXPECT_EQ(server->value(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1'").arg(db)),
              QStringLiteral("0"));
}

// A server that takes at most 8 KiB in one statement: the rows travel in
// batches below that limit, and a row whose statement alone is larger fails
// with a reason that names the limit, instead of the connection ending.
TEST_F(ServerFault, batchesStayBelowTheServersPacketLimitAndALargerRowFailsNamingIt)
{
    const QString file = folder.filePath(QStringLiteral("packets.mdb"));
    {
        JetDatabaseWriter db(file);
        TableSchema many;
        many.name = QStringLiteral("Many");
        many.columns = {{QStringLiteral("ID"), Jet4::TypeLong}, {QStringLiteral("Note"), Jet4::TypeText, 100}};
        TableWriter &rows = db.beginTable(many);
        for (std::int64_t i = 1; i <= 3000; ++i)
            rows.addRow({i, QStringLiteral("row %1 of many, with some text to fill it").arg(i)});
        TableSchema notes;
        notes.name = QStringLiteral("Notes");
        notes.columns = {{QStringLiteral("ID"), Jet4::TypeLong}, {QStringLiteral("Note"), Jet4::TypeMemo}};
        TableWriter &memo = db.beginTable(notes);
        memo.addRow({std::int64_t(1), QStringLiteral("short")});
        memo.addRow({std::int64_t(2), QString(4000, QChar(0xE9))});   // 8,000 bytes of UTF-8
        db.finish();
    }
    setGlobal(QStringLiteral("max_allowed_packet"), QStringLiteral("8192"));
    const QString db = database(QStringLiteral("packets"), QStringLiteral("utf8mb4"));

    const TabvaultResult result = convert(file, db);
    EXPECT_EQ(result.exitCode, 1) << text(result.out) << text(result.err);
    EXPECT_TRUE(result.out.contains(QStringLiteral("Table 'Many' was successed converted"))) << text(result.out);
    EXPECT_EQ(server->value(QStringLiteral("SELECT COUNT(*) FROM %1.many").arg(MariaDbClient::identifier(db))),
              QStringLiteral("3000"));
    EXPECT_TRUE(result.out.contains(QStringLiteral(
            "Table 'Notes' failed: 1 of 5 statements refused by the server, first: the statement is ")))
            << text(result.out);
    EXPECT_TRUE(result.out.contains(QStringLiteral(
            "bytes, more than the 8192 bytes the server takes in one statement (max_allowed_packet)")))
            << text(result.out);
    EXPECT_EQ(server->value(QStringLiteral("SELECT COUNT(*) FROM %1.notes").arg(MariaDbClient::identifier(db))),
              QStringLiteral("1"));
}

// Ctrl-C while a statement waits on the server (its table locked by
// another session): the command ends within moments, not when the lock or
// the timeout lets go, and the log says how far the table got.
TEST_F(ServerFault, ctrlCTakesEffectWhileAStatementWaitsOnTheServer)
{
    const QString db = database(QStringLiteral("locked"), QStringLiteral("utf8mb4"));
    const QString table = MariaDbClient::identifier(db) + QStringLiteral(".texts");
    server->run(QStringLiteral("CREATE TABLE %1 (id int, note varchar(100)) CHARACTER SET utf8mb4").arg(table));
    QProcess locker;
    locker.setProcessEnvironment([] {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MYSQL_PWD"), server->client().password);
        return environment;
    }());
    locker.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=TCP"),
                                             QStringLiteral("-h"), server->client().host, QStringLiteral("-P"),
                                             server->client().port, QStringLiteral("-u"), server->client().user,
                                             QStringLiteral("-e"),
                                             QStringLiteral("LOCK TABLES %1 WRITE; SELECT SLEEP(100)").arg(table)});
    ASSERT_TRUE(locker.waitForStarted());
    QThread::msleep(500);

    QProcess run;
    startConvert(run, source, server->client(), db, {QStringLiteral("--keep-tables")});
    ASSERT_TRUE(run.waitForStarted());
    // The first insert is then waiting for the lock.
    QString out;
    for (int i = 0; i < 100 && !out.contains(QLatin1String("Start processing table 'Texts'")); ++i) {
        run.waitForReadyRead(100);
        out += QString::fromUtf8(run.readAllStandardOutput());
    }
    ASSERT_TRUE(out.contains(QLatin1String("Start processing table 'Texts'"))) << text(out);
    QThread::msleep(1000);
    ASSERT_EQ(run.state(), QProcess::Running) << "the insert did not wait for the lock";
    ::kill(pid_t(run.processId()), SIGINT);
    // Far less than the lock (100 s) or the read timeout (60 s) would take.
    const bool ended = run.waitForFinished(10000);
    locker.kill();
    locker.waitForFinished();
    if (!ended) {
        run.kill();
        run.waitForFinished();
    }
    ASSERT_TRUE(ended) << "Ctrl-C did not end a run waiting on the server";
    out += QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_TRUE(out.contains(QLatin1String("Canceled by user ....."))) << text(out);
    EXPECT_TRUE(out.contains(QLatin1String("Table 'Texts' is incomplete: cancelled after "))) << text(out);
}

// The server stops answering under the run (paused with SIGSTOP, which
// leaves its connections open): after --timeout the run takes it as lost,
// as if it had gone, and ends within moments instead of waiting for it.
TEST_F(ServerFault, aServerThatStopsAnsweringIsTakenAsLostAfterTheTimeout)
{
    const QString big = FaultSource::write(folder.filePath(QStringLiteral("big.mdb")), QStringLiteral("Big"), 400000,
                                          QStringLiteral("row of the big table"));
    const QString db = database(QStringLiteral("paused"), QStringLiteral("utf8mb4"));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM %1.big").arg(MariaDbClient::identifier(db));
    const int timeout = 5;
    QProcess run;
    startConvert(run, big, server->client(), db, {QStringLiteral("--timeout"), QString::number(timeout)});
    ASSERT_TRUE(run.waitForStarted());
    ASSERT_TRUE(waitForRows(run, count, 0)) << "no rows arrived before the run ended";
    ASSERT_EQ(::kill(pid_t(server->pid()), SIGSTOP), 0);
    QElapsedTimer paused;
    paused.start();
    // The paused server would never answer: only the timeout ends the run.
    const bool ended = run.waitForFinished(60000);
    const qint64 waited = paused.elapsed();
    ::kill(pid_t(server->pid()), SIGCONT);
    if (!ended) {
        run.kill();
        run.waitForFinished();
    }
    ASSERT_TRUE(ended) << "the run did not end while the server was paused";
    EXPECT_GE(waited, timeout * 1000 - 200);
    // Not a timeout for each connection in turn (four of them here): the
    // limit counts from the sending, for all of them at once.
    EXPECT_LT(waited, 3 * timeout * 1000) << "the connections timed out one after another";
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    const QString err = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitCode(), 1) << text(err);
    const QRegularExpressionMatch interrupted =
            QRegularExpression(QStringLiteral("Table 'Big' was interrupted: the connection to the server was lost "
                                              "\\(.+\\); (\\d+) of its rows reached the server"))
                    .match(out);
    ASSERT_TRUE(interrupted.hasMatch()) << text(out);
    EXPECT_TRUE(out.contains(QStringLiteral("Table 'After' was not converted: the connection to the server was lost")))
            << text(out);
    EXPECT_FALSE(out.contains(QStringLiteral("refused by the server"))) << text(out);
    EXPECT_TRUE(err.contains(QStringLiteral("the connection to the server was lost"))) << text(err);
    expectTheServerHoldsWhatTheLogCounts(count, interrupted.captured(1).toLongLong());
    EXPECT_EQ(LossCounts::in(out, QStringLiteral("Big")).total(), 400000) << text(out);
}

// The server stops just as the run opens its further connections for the
// rows: the relay between them stops at the first of those, so that its
// login, like the batch on the main connection, gets no answer. The login's
// own wait may not add to the time limit.
TEST_F(ServerFault, aServerThatStopsAsTheRunOpensMoreConnectionsIsTakenAsLostAfterTheTimeout)
{
    const QString big = FaultSource::write(folder.filePath(QStringLiteral("big.mdb")), QStringLiteral("Big"), 20000,
                                          QStringLiteral("row of the big table"));
    const QString db = database(QStringLiteral("stopsatlogin"), QStringLiteral("utf8mb4"));
    FreezingRelay relay(server->client().port.toUShort());
    ASSERT_TRUE(relay.isListening());
    relay.freezeAtConnection(2);
    MariaDbClient throughRelay = server->client();
    throughRelay.port = QString::number(relay.port());
    const int timeout = 5;
    QProcess run;
    startConvert(run, big, throughRelay, db,
                 {QStringLiteral("--jobs"), QStringLiteral("4"), QStringLiteral("--timeout"), QString::number(timeout)});
    ASSERT_TRUE(run.waitForStarted());
    std::chrono::steady_clock::time_point stopped;
    const bool stops = relay.waitForFrozen(std::chrono::seconds(60), &stopped);
    const bool ended = run.waitForFinished(60000);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stopped);
    if (!ended) {
        run.kill();
        run.waitForFinished();
    }
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    ASSERT_TRUE(stops) << "the run opened no second connection: " << text(out);
    ASSERT_TRUE(ended) << "the run did not end while the server was stopped";
    EXPECT_GE(waited.count(), timeout * 1000 - 200);
    EXPECT_LT(waited.count(), 3 * timeout * 1000) << "the login's wait came on top of the time limit";
    const QString err = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitCode(), 1) << text(err);
    const QRegularExpressionMatch interrupted =
            QRegularExpression(QStringLiteral("Table 'Big' was interrupted: the connection to the server was lost "
                                              "\\(.+\\); (\\d+) of its rows reached the server"))
                    .match(out);
    ASSERT_TRUE(interrupted.hasMatch()) << text(out);
    EXPECT_TRUE(out.contains(QStringLiteral("Table 'After' was not converted: the connection to the server was lost")))
            << text(out);
    EXPECT_FALSE(out.contains(QStringLiteral("refused by the server"))) << text(out);
    // What the relay held never reached the server: the count is at most
    // what is there, and that at most the one batch that was on its way.
    const qint64 onTheServer = server->client()
                                       .query(QStringLiteral("SELECT COUNT(*) FROM %1.big").arg(MariaDbClient::identifier(db)))
                                       .value(0)
                                       .toLongLong();
    const qint64 counted = interrupted.captured(1).toLongLong();
    EXPECT_LE(counted, onTheServer);
    EXPECT_LE(onTheServer, counted + 1000);
}

// Ctrl-C while the server does not answer at all (paused with SIGSTOP) and
// four connections wait on it: their cancels cannot be delivered, so each
// connection is given up after about a second, all at once, and the run
// ends within moments, counting only the rows the server confirmed.
TEST_F(ServerFault, ctrlCWhileTheServerDoesNotAnswerEndsTheRunWithinMoments)
{
    const QString big = FaultSource::write(folder.filePath(QStringLiteral("big.mdb")), QStringLiteral("Big"), 400000,
                                          QStringLiteral("row of the big table"));
    const QString db = database(QStringLiteral("silentcancel"), QStringLiteral("utf8mb4"));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM %1.big").arg(MariaDbClient::identifier(db));
    QProcess run;
    startConvert(run, big, server->client(), db, {QStringLiteral("--jobs"), QStringLiteral("4")});
    ASSERT_TRUE(run.waitForStarted());
    ASSERT_TRUE(waitForRows(run, count, 1000)) << "no rows arrived before the run ended";
    ASSERT_EQ(::kill(pid_t(server->pid()), SIGSTOP), 0);
    // Every connection is then waiting for an answer that does not come.
    QThread::msleep(300);
    ASSERT_EQ(run.state(), QProcess::Running);
    ::kill(pid_t(run.processId()), SIGINT);
    QElapsedTimer cancelled;
    cancelled.start();
    // Far less than the timeout (60 s) or a cancel login's wait for each
    // connection in turn would take.
    const bool ended = run.waitForFinished(30000);
    const qint64 waited = cancelled.elapsed();
    ::kill(pid_t(server->pid()), SIGCONT);
    if (!ended) {
        run.kill();
        run.waitForFinished();
    }
    ASSERT_TRUE(ended) << "Ctrl-C did not end a run whose server does not answer";
    EXPECT_LT(waited, 4000) << "the cancels waited on the silent server one after another";
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    const QString err = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitCode(), 1) << text(err);
    EXPECT_TRUE(out.contains(QLatin1String("Canceled by user ....."))) << text(out);
    const QRegularExpressionMatch interrupted =
            QRegularExpression(QStringLiteral("Table 'Big' was interrupted: the connection to the server was lost "
                                              "\\(the server did not answer the cancel within a second, so the session "
                                              "was given up\\); (\\d+) of its rows reached the server"))
                    .match(out);
    ASSERT_TRUE(interrupted.hasMatch()) << text(out);
    EXPECT_TRUE(out.contains(QStringLiteral("Table 'After' was not converted"))) << text(out);
    EXPECT_FALSE(out.contains(QStringLiteral("Start processing table 'After'"))) << text(out);
    EXPECT_FALSE(out.contains(QStringLiteral("refused by the server"))) << text(out);
    expectTheServerHoldsWhatTheLogCounts(count, interrupted.captured(1).toLongLong());
}

// The network drops every connection part-way through a batch: the log
// counts the rows the server confirmed, those on their way (whether they
// arrived is unknown) and those not sent, which add up to the source's rows;
// the server holds at least the confirmed ones and at most those on their
// way besides, and nothing is counted as refused.
TEST_F(ServerFault, aConnectionDroppedMidBatchLeavesCountsThatAddUpToTheSource)
{
    const qint64 rows = 60000;
    const QString big = FaultSource::write(folder.filePath(QStringLiteral("big.mdb")), QStringLiteral("Big"), rows,
                                          QStringLiteral("row of the big table"));
    const QString db = database(QStringLiteral("dropped"), QStringLiteral("utf8mb4"));
    FreezingRelay relay(server->client().port.toUShort());
    ASSERT_TRUE(relay.isListening());
    // About half-way through the rows, inside a batch.
    relay.dropAfterClientBytes(1500000 + 777);
    MariaDbClient throughRelay = server->client();
    throughRelay.port = QString::number(relay.port());
    QProcess run;
    startConvert(run, big, throughRelay, db);
    ASSERT_TRUE(run.waitForStarted());
    const bool ended = run.waitForFinished(120000);
    if (!ended) {
        run.kill();
        run.waitForFinished();
    }
    ASSERT_TRUE(ended) << "the run did not end after the connections were dropped";
    ASSERT_TRUE(relay.dropped()) << "the run ended before the relay dropped its connections";
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    const QString err = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitCode(), 1) << text(err);
    const LossCounts counts = LossCounts::in(out, QStringLiteral("Big"));
    ASSERT_TRUE(counts.found) << text(out);
    EXPECT_EQ(counts.total(), rows) << text(out);
    EXPECT_GT(counts.onTheirWay, 0) << text(out);
    EXPECT_FALSE(out.contains(QStringLiteral("refused by the server"))) << text(out);
    EXPECT_TRUE(out.contains(QStringLiteral("Table 'After' was not converted: the connection to the server was lost")))
            << text(out);
    QThread::msleep(500);
    const qint64 onTheServer =
            server->client().query(QStringLiteral("SELECT COUNT(*) FROM %1.big").arg(MariaDbClient::identifier(db)))
                    .value(0)
                    .toLongLong();
    EXPECT_LE(counts.reached, onTheServer);
    EXPECT_LE(onTheServer, counts.reached + counts.onTheirWay);
}

// The server goes away under the run (killed here): the table in progress is
// logged as interrupted with the rows that reached the server, the tables
// after it as not converted, and the exit status is 1; nothing after the
// loss is counted as a refusal. Last of the suite: the server is gone after it.
TEST_F(ServerFault, aServerThatGoesAwayStopsTheRunAtOnceAndSaysHowFarItGot)
{
    const QString big = FaultSource::write(folder.filePath(QStringLiteral("big.mdb")), QStringLiteral("Big"), 400000,
                                          QStringLiteral("row of the big table"));
    const QString db = database(QStringLiteral("lost"), QStringLiteral("utf8mb4"));
    QProcess run;
    startConvert(run, big, server->client(), db);
    ASSERT_TRUE(run.waitForStarted());
    // Killed once rows are arriving.
    ASSERT_TRUE(waitForRows(run, QStringLiteral("SELECT COUNT(*) FROM %1.big").arg(MariaDbClient::identifier(db)), 0)) << "no rows arrived before the run ended";
    ASSERT_EQ(::kill(pid_t(server->pid()), SIGKILL), 0);
    const bool ended = run.waitForFinished(120000);
    server.reset();   // gone: nothing to restore
    ASSERT_TRUE(ended);
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    const QString err = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitCode(), 1) << text(err);
    const QRegularExpression interrupted(QStringLiteral(
            "Table 'Big' was interrupted: the connection to the server was lost \\(.+\\); (\\d+) of its rows reached the "
            "server"));
    const QRegularExpressionMatch match = interrupted.match(out);
    ASSERT_TRUE(match.hasMatch()) << text(out);
    EXPECT_LT(match.captured(1).toLongLong(), 400000);
    // Every row is counted once: arrived, on its way, or not sent.
    EXPECT_EQ(LossCounts::in(out, QStringLiteral("Big")).total(), 400000) << text(out);
    EXPECT_TRUE(out.contains(QStringLiteral("Table 'After' was not converted: the connection to the server was lost")))
            << text(out);
    EXPECT_FALSE(out.contains(QStringLiteral("refused by the server"))) << text(out);
    EXPECT_FALSE(out.contains(QStringLiteral("Start processing table 'After'"))) << text(out);
    EXPECT_TRUE(err.contains(QStringLiteral("the connection to the server was lost"))) << text(err);
    // Both tables count: the one cut short and the one never started.
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("\r\nTotal: 2 tables .*  1 failed, 1 not started\r\n"))))
            << text(out);
    EXPECT_TRUE(err.contains(QStringLiteral("tabvault convert: 1 of 2 tables failed, 1 not started; the log says why")))
            << text(err);
}

} // namespace
