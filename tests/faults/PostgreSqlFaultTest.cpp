// tabvault convert into the test run's PostgreSQL while its table is locked
// by another session, so that the insert waits on the server: Ctrl-C cancels
// it at once (libpq's cancel request), and past --timeout the run takes the
// server as lost. Each test has a database of its own, dropped after it.
#include "FaultSource.h"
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

} // namespace
