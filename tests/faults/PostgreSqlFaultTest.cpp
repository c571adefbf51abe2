// tabvault convert into the test run's PostgreSQL while its table is locked
// by another session, so that the insert waits on the server: Ctrl-C cancels
// it at once (libpq's cancel request), and past --timeout the run takes the
// server as lost. Each test has a database of its own, dropped after it.
#include "FaultSource.h"
#include "JetDatabaseWriter.h"
#include "FreezingRelay.h"
#include "LossCounts.h"
#include "MariaDbClient.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include "RequiredInCi.h"

namespace {

std::string text(const QString &s)
{
    return s.toStdString();
}

QString setting(const char *name)
{
    return qEnvironmentVariable((QByteArray("TABVAULT_TEST_PG_") + name).constData());
}

class PostgreSqlFault : public testing::Test
{
protected:
    void SetUp() override
    {
        if (setting("HOST").isEmpty()) {
            TABVAULT_SKIP_UNLESS_CI() << "TABVAULT_TEST_PG_HOST is not set: run scripts/test.sh";
        }
        ASSERT_TRUE(folder.isValid());
        source = FaultSource::write(folder.filePath(QStringLiteral("texts.mdb")), QStringLiteral("Texts"), 3,
                                    QStringLiteral("text"));

        database = MariaDbClient::uniqueDatabase(QStringLiteral("pg_locked"));
        ASSERT_TRUE(psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(database)));
        ASSERT_TRUE(psql(database, QStringLiteral("CREATE TABLE texts (id integer, note varchar(100))")));
        // The table stays locked while the locker sleeps.
        locker.setProcessEnvironment(environment());
        locker.start(QStringLiteral("psql"), arguments(database, QStringLiteral(
                "BEGIN; LOCK TABLE texts IN ACCESS EXCLUSIVE MODE; SELECT pg_sleep(100);")));
        ASSERT_TRUE(locker.waitForStarted());
        QThread::msleep(500);
    }
    void TearDown() override
    {
        locker.kill();
        locker.waitForFinished();
        if (run.state() != QProcess::NotRunning) {
            run.kill();
            run.waitForFinished();
        }
        if (!database.isEmpty())
            psql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    }

    static QProcessEnvironment environment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGPASSWORD"), setting("PASSWORD"));
        return environment;
    }
    static QStringList arguments(const QString &db, const QString &sql)
    {
        return {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                QStringLiteral("-h"), setting("HOST"), QStringLiteral("-p"), setting("PORT"), QStringLiteral("-U"),
                setting("USER"), QStringLiteral("-d"), db, QStringLiteral("-c"), sql};
    }
    static bool psql(const QString &db, const QString &sql)
    {
        QProcess client;
        client.setProcessEnvironment(environment());
        client.start(QStringLiteral("psql"), arguments(db, sql));
        const bool ran = client.waitForFinished(30000) && client.exitCode() == 0;
        EXPECT_TRUE(ran) << text(sql) << ": " << client.readAllStandardError().toStdString();
        return ran;
    }

    // Starts the conversion into the locked table and waits until its
    // insert waits for the lock.
    void startWaiting(const QStringList &more = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TABVAULT_SERVER_PASSWORD"), setting("PASSWORD"));
        run.setProcessEnvironment(environment);
        run.setWorkingDirectory(folder.path());
        run.start(QStringLiteral(TABVAULT_BINARY),
                  QStringList{QStringLiteral("convert"), source, QStringLiteral("--server"),
                              QStringLiteral("postgresql://%1@%2:%3/%4")
                                      .arg(setting("USER"), setting("HOST"), setting("PORT"), database),
                              QStringLiteral("--keep-tables")}
                          + more);
        ASSERT_TRUE(run.waitForStarted());
        for (int i = 0; i < 100 && !out.contains(QLatin1String("Start processing table 'Texts'")); ++i) {
            run.waitForReadyRead(100);
            out += QString::fromUtf8(run.readAllStandardOutput());
        }
        ASSERT_TRUE(out.contains(QLatin1String("Start processing table 'Texts'"))) << text(out);
    }
    bool ended(int timeoutMs)
    {
        const bool finished = run.waitForFinished(timeoutMs);
        out += QString::fromUtf8(run.readAllStandardOutput());
        err = QString::fromUtf8(run.readAllStandardError());
        return finished;
    }

    QTemporaryDir folder;
    QString source;
    QString database;
    QProcess locker;
    QProcess run;
    QString out;
    QString err;
};

TEST_F(PostgreSqlFault, ctrlCTakesEffectWhileAStatementWaitsOnTheServer)
{
    startWaiting();
    QThread::msleep(1000);
    ASSERT_EQ(run.state(), QProcess::Running) << "the insert did not wait for the lock: " << text(out);
    ::kill(pid_t(run.processId()), SIGINT);
    // Far less than the lock (100 s) or the timeout (60 s) would take.
    ASSERT_TRUE(ended(10000)) << "Ctrl-C did not end a run waiting on the server";

    EXPECT_EQ(run.exitCode(), 1) << text(err);
    EXPECT_TRUE(out.contains(QLatin1String("Canceled by user ....."))) << text(out);
    EXPECT_TRUE(out.contains(QLatin1String("Table 'Texts' is incomplete: cancelled after 3 rows; 0 rows reached the "
                                           "server")))
            << text(out);
    EXPECT_TRUE(out.contains(QLatin1String("Table 'After' was not converted: the run was cancelled before it")))
            << text(out);
    EXPECT_FALSE(out.contains(QLatin1String("refused by the server"))) << text(out);
}

TEST_F(PostgreSqlFault, aStatementWaitingPastTheTimeoutEndsTheRunAsALostServer)
{
    startWaiting({QStringLiteral("--timeout"), QStringLiteral("2")});
    // The lock would hold the insert for 100 s: only the timeout ends it.
    ASSERT_TRUE(ended(30000)) << "the run did not end after the timeout";

    EXPECT_EQ(run.exitCode(), 1) << text(err);
    EXPECT_TRUE(out.contains(QLatin1String("Table 'Texts' was interrupted: the connection to the server was lost (the "
                                           "server did not answer within 2 seconds); 0 of its rows reached the "
                                           "server")))
            << text(out);
    EXPECT_TRUE(out.contains(QLatin1String("Table 'After' was not converted: the connection to the server was lost")))
            << text(out);
    EXPECT_FALSE(out.contains(QLatin1String("refused by the server"))) << text(out);
    EXPECT_TRUE(err.contains(QLatin1String("the connection to the server was lost"))) << text(err);
}

// A database of the test's own, without the locked table.
class PostgreSqlOwnDatabase : public PostgreSqlFault
{
protected:
    void SetUp() override
    {
        if (setting("HOST").isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                FAIL() << "TABVAULT_TEST_PG_HOST is not set: run scripts/test.sh";
            GTEST_SKIP() << "TABVAULT_TEST_PG_HOST is not set";
        }
        ASSERT_TRUE(folder.isValid());
        database = MariaDbClient::uniqueDatabase(QStringLiteral("pg_own"));
        ASSERT_TRUE(psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(database)));
    }
};

// The network drops the connection part-way through a copy chunk: the log
// counts the rows the server confirmed, the chunk on its way and the rows
// not sent, which add up to the source's rows, and the server holds the
// confirmed ones (it drops a copy whose client went) and no phantom refusal.
TEST_F(PostgreSqlOwnDatabase, aConnectionDroppedMidCopyLeavesCountsThatAddUpToTheSource)
{
    const qint64 rows = 60000;
    source = FaultSource::write(folder.filePath(QStringLiteral("big.mdb")), QStringLiteral("Big"), rows,
                                QStringLiteral("row of the big table"));
    FreezingRelay relay(setting("PORT").toUShort());
    ASSERT_TRUE(relay.isListening());
    // Inside the third chunk of ten thousand rows.
    relay.dropAfterClientBytes(2 * 10000 * 30 + 100000);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TABVAULT_SERVER_PASSWORD"), setting("PASSWORD"));
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(folder.path());
    run.start(QStringLiteral(TABVAULT_BINARY),
              {QStringLiteral("convert"), source, QStringLiteral("--server"),
               QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(setting("USER")).arg(relay.port()).arg(database)});
    ASSERT_TRUE(run.waitForStarted());
    ASSERT_TRUE(ended(120000)) << "the run did not end after the connection was dropped";
    ASSERT_TRUE(relay.dropped()) << "the run ended before the relay dropped its connection: " << text(out);

    EXPECT_EQ(run.exitCode(), 1) << text(err);
    const LossCounts counts = LossCounts::in(out, QStringLiteral("Big"));
    ASSERT_TRUE(counts.found) << text(out);
    EXPECT_EQ(counts.total(), rows) << text(out);
    EXPECT_GT(counts.onTheirWay, 0) << text(out);
    EXPECT_LT(counts.reached, rows) << text(out);
    EXPECT_FALSE(out.contains(QLatin1String("refused by the server"))) << text(out);
    EXPECT_TRUE(out.contains(QLatin1String("Table 'After' was not converted: the connection to the server was lost")))
            << text(out);

    QThread::msleep(500);
    QProcess client;
    client.setProcessEnvironment(PostgreSqlFault::environment());
    client.start(QStringLiteral("psql"),
                 arguments(database, QStringLiteral("SELECT count(*) FROM big")) + QStringList{QStringLiteral("-t")});
    ASSERT_TRUE(client.waitForFinished(30000));
    const qint64 onTheServer = QString::fromUtf8(client.readAllStandardOutput()).trimmed().toLongLong();
    EXPECT_LE(counts.reached, onTheServer);
    EXPECT_LE(onTheServer, counts.reached + counts.onTheirWay);
}

// A database whose sessions print doubles with fewer digits than they hold
// (extra_float_digits = -15, as a role or database may set it): the run's
// own session prints them exactly, so the verification finds the stored
// values equal to the source's instead of a difference in every row.
TEST_F(PostgreSqlOwnDatabase, doublesVerifyWhateverDigitsTheDatabaseSetsForItsSessions)
{
    ASSERT_TRUE(psql(QStringLiteral("postgres"),
                     QStringLiteral("ALTER DATABASE %1 SET extra_float_digits = -15").arg(database)));
    source = folder.filePath(QStringLiteral("doubles.mdb"));
    {
        JetDatabaseWriter db(source);
        TableSchema schema;
        schema.name = QStringLiteral("Doubles");
        schema.columns = {{QStringLiteral("ID"), Jet4::TypeLong}, {QStringLiteral("Value"), Jet4::TypeDouble}};
        TableWriter &table = db.beginTable(schema);
        const double values[] = {0.1, 1.0 / 3.0, 2.0 / 3.0, 3.141592653589793, 123456.78901234567, 1e-300, 6.02214076e23};
        std::int64_t id = 0;
        for (const double value : values)
            table.addRow({++id, value});
        db.finish();
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TABVAULT_SERVER_PASSWORD"), setting("PASSWORD"));
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(folder.path());
    run.start(QStringLiteral(TABVAULT_BINARY),
              {QStringLiteral("convert"), source, QStringLiteral("--server"),
               QStringLiteral("postgresql://%1@%2:%3/%4").arg(setting("USER"), setting("HOST"), setting("PORT"), database),
               QStringLiteral("--verify")});
    ASSERT_TRUE(run.waitForStarted());
    ASSERT_TRUE(ended(120000));
    EXPECT_EQ(run.exitCode(), 0) << text(out) << text(err);
    EXPECT_TRUE(out.contains(QLatin1String("Table 'Doubles' was successed converted"))) << text(out);
    EXPECT_FALSE(out.contains(QLatin1String("differs"))) << text(out);
}

} // namespace
