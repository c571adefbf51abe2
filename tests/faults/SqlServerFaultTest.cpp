// tabvault convert into SQL Server over the real driver stack (Qt's ODBC
// driver, unixODBC, FreeTDS) into the TDS test double, which holds one
// statement unanswered: Ctrl-C cancels that statement at once (an ATTENTION
// on the wire), and a statement left unanswered past --timeout ends the run
// as a lost server, whether the server still answers the driver's cancel or
// has stopped altogether. Either way the log counts exactly the rows that
// reached the server, as worked out from what the double received.
#include "FaultSource.h"
#include "FreezingRelay.h"
#include "LossCounts.h"
#include "TdsLandedRows.h"
#include "TdsTestServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

std::string text(const QString &s)
{
    return s.toStdString();
}

// Readings travel in batches of a thousand inside one transaction; the
// second batch is the one held, so that the first is on its way to landing.
constexpr std::int64_t readingRows = 2500;
const QString secondBatch = QStringLiteral("N'reading 1001'");

class SqlServerFault : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        source = FaultSource::write(folder.filePath(QStringLiteral("readings.mdb")), QStringLiteral("Readings"),
                                    readingRows, QStringLiteral("reading"));
        ASSERT_NE(server.port(), 0);
    }

    void start(const QStringList &more = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TABVAULT_SERVER_PASSWORD"), QStringLiteral("not-a-secret"));
        run.setProcessEnvironment(environment);
        run.setWorkingDirectory(folder.path());
        run.start(QStringLiteral(TABVAULT_BINARY),
                  QStringList{QStringLiteral("convert"), source, QStringLiteral("--server"),
                              QStringLiteral("mssql://loader@127.0.0.1:%1/wire").arg(server.port())}
                          + more);
        ASSERT_TRUE(run.waitForStarted());
    }
    // Waits for the run to end; a run that does not is stopped, and so is the holding.
    bool ended(int timeoutMs)
    {
        const bool finished = run.waitForFinished(timeoutMs);
        if (!finished) {
            server.release();
            run.kill();
            run.waitForFinished();
        }
        out = QString::fromUtf8(run.readAllStandardOutput());
        err = QString::fromUtf8(run.readAllStandardError());
        return finished;
    }
    QList<qint64> landedIds() const { return TdsLandedRows::of(server.statements()).ids; }
    // What the double received after the held statement, one a line.
    std::string sentAfterTheHeldOne() const
    {
        QStringList after;
        bool held = false;
        for (const TdsTestServer::Statement &statement : server.statements()) {
            if (held)
                after << statement.text.left(40);
            held = held || statement.text.contains(secondBatch);
        }
        return text(after.join(QLatin1Char('\n')));
    }
    bool heldStatementCancelled() const
    {
        for (const TdsTestServer::Statement &statement : server.statements())
            if (statement.text.contains(secondBatch))
                return statement.cancelled;
        return false;
    }

    QTemporaryDir folder;
    QString source;
    TdsTestServer server;
    QProcess run;
    QString out;
    QString err;
};

QList<qint64> firstIds(qint64 count)
{
    QList<qint64> ids;
    for (qint64 id = 1; id <= count; ++id)
        ids << id;
    return ids;
}

// Ctrl-C while the server holds a batch: the driver cancels it on the wire
// and the run ends as cancelled, the rows before the batch on the server.
TEST_F(SqlServerFault, ctrlCCancelsTheStatementTheServerHolds)
{
    server.holdStatementsContaining(secondBatch);
    start();
    ASSERT_TRUE(server.waitForHeld(60000)) << "no batch reached the double";
    ::kill(pid_t(run.processId()), SIGINT);
    // The held batch would never end on its own.
    ASSERT_TRUE(ended(10000)) << "Ctrl-C did not end a run waiting on the server";

    EXPECT_EQ(run.exitCode(), 1) << text(err);
    EXPECT_GE(server.attentions(), 1);
    EXPECT_TRUE(heldStatementCancelled());
    EXPECT_TRUE(out.contains(QLatin1String("Canceled by user ....."))) << text(out);
    const QRegularExpressionMatch incomplete =
            QRegularExpression(QStringLiteral("Table 'Readings' is incomplete: cancelled after (\\d+) rows; (\\d+) rows "
                                              "reached the server"))
                    .match(out);
    ASSERT_TRUE(incomplete.hasMatch()) << text(out);
    EXPECT_EQ(landedIds(), firstIds(1000));
    EXPECT_EQ(incomplete.captured(2).toLongLong(), 1000);
    EXPECT_TRUE(out.contains(QLatin1String("Table 'After' was not converted: the run was cancelled before it")))
            << text(out);
    EXPECT_FALSE(out.contains(QLatin1String("Start processing table 'After'"))) << text(out);
    EXPECT_FALSE(out.contains(QLatin1String("refused by the server"))) << text(out);
}

// What the run sends once it has taken the cancel finishes the table (here
// the commit of the rows before the cancelled batch) and is not cancelled,
// however long the server takes with it.
TEST_F(SqlServerFault, theCommitAfterACancelIsNotCancelled)
{
    server.holdStatementsContaining(secondBatch);
    server.holdStatementsContaining(QStringLiteral("COMMIT TRANSACTION;"));
    start();
    ASSERT_TRUE(server.waitForHeld(60000)) << "no batch reached the double";
    ::kill(pid_t(run.processId()), SIGINT);
    bool commitHeld = false;
    for (int i = 0; i < 1000 && !commitHeld; ++i) {
        QThread::msleep(10);
        const QList<TdsTestServer::Statement> statements = server.statements();
        commitHeld = !statements.isEmpty() && statements.last().text == QLatin1String("COMMIT TRANSACTION;");
    }
    ASSERT_TRUE(commitHeld) << "the run sent no commit after the cancel";
    // Longer than the watcher waits before it asks the server again.
    QThread::msleep(1000);
    EXPECT_EQ(server.attentions(), 1) << "the commit after the cancel was cancelled too";
    server.release();
    ASSERT_TRUE(ended(10000));

    EXPECT_EQ(run.exitCode(), 1) << text(err);
    EXPECT_EQ(landedIds(), firstIds(1000));
    EXPECT_TRUE(out.contains(QLatin1String("Table 'Readings' is incomplete: cancelled after "))) << text(out);
    EXPECT_TRUE(out.contains(QLatin1String("; 1000 rows reached the server"))) << text(out);
}

// A login the server refuses stops the command before its first table with
// the server's reason, and it is made once only.
TEST_F(SqlServerFault, aRefusedLoginStopsTheCommandWithTheServersReason)
{
    server.refuseLogins();
    start();
    ASSERT_TRUE(ended(30000));

    EXPECT_EQ(run.exitCode(), 2) << text(err);
    EXPECT_TRUE(err.contains(QLatin1String("Login failed for user 'loader'."))) << text(err);
    EXPECT_FALSE((out + err).contains(QLatin1String("not-a-secret"))) << text(out + err);
    EXPECT_FALSE(out.contains(QLatin1String("Start processing table"))) << text(out);
    EXPECT_EQ(server.logins(), 1);
}

struct HeldReadCase
{
    const char *name;
    const char *held;   // a part of the query the server holds
    const char *option;
};

class SqlServerHeldRead : public SqlServerFault, public testing::WithParamInterface<HeldReadCase> {};

// Ctrl-C while the server holds one of the run's reads: the driver cancels
// it on the wire and the run ends as cancelled at once.
TEST_P(SqlServerHeldRead, ctrlCCancelsTheReadTheServerHolds)
{
    const QString held = QString::fromLatin1(GetParam().held);
    server.holdStatementsContaining(held);
    start({QString::fromLatin1(GetParam().option)});
    ASSERT_TRUE(server.waitForHeld(60000)) << "the read never reached the double";
    ::kill(pid_t(run.processId()), SIGINT);
    ASSERT_TRUE(ended(10000)) << "Ctrl-C did not end a run whose read waits on the server";

    EXPECT_EQ(run.exitCode(), 1) << text(err);
    EXPECT_GE(server.attentions(), 1);
    bool cancelled = false;
    for (const TdsTestServer::Statement &statement : server.statements())
        cancelled = cancelled || (statement.text.contains(held) && statement.cancelled);
    EXPECT_TRUE(cancelled) << "the held read was not cancelled";
    EXPECT_TRUE(out.contains(QLatin1String("Canceled by user ....."))) << text(out);
}

INSTANTIATE_TEST_SUITE_P(
        Reads, SqlServerHeldRead,
        testing::Values(HeldReadCase{"verificationReadBack", "SELECT id, note FROM readings", "--verify"},
                        HeldReadCase{"keptTableColumns", "INFORMATION_SCHEMA.COLUMNS", "--keep-tables"}),
        [](const testing::TestParamInfo<HeldReadCase> &info) { return std::string(info.param.name); });

struct SilentCase
{
    const char *name;
    TdsTestServer::Hold hold;
};

class SqlServerSilence : public SqlServerFault, public testing::WithParamInterface<SilentCase> {};

// A batch left unanswered past the timeout: the run stops there as for a
// lost server, within moments of the driver giving up.
TEST_P(SqlServerSilence, aStatementUnansweredPastTheTimeoutEndsTheRunAsALostServer)
{
    const int timeout = 2;
    server.holdStatementsContaining(secondBatch, GetParam().hold);
    QElapsedTimer clock;
    clock.start();
    start({QStringLiteral("--timeout"), QString::number(timeout)});
    ASSERT_TRUE(server.waitForHeld(60000)) << "no batch reached the double";
    const qint64 held = clock.elapsed();
    // The held batch would never end on its own: only the timeout ends it.
    ASSERT_TRUE(ended(30000)) << "the run did not end after the timeout";
    EXPECT_GE(clock.elapsed() - held, timeout * 1000 - 200);

    EXPECT_EQ(run.exitCode(), 1) << text(err);
    const QRegularExpressionMatch interrupted =
            QRegularExpression(QStringLiteral("Table 'Readings' was interrupted: the connection to the server was lost "
                                              "\\((.+)\\); (\\d+) of its rows reached the server"))
                    .match(out);
    ASSERT_TRUE(interrupted.hasMatch()) << text(out);
    EXPECT_TRUE(interrupted.captured(1).contains(QStringLiteral("did not answer within %1 seconds").arg(timeout)))
            << text(out);
    EXPECT_EQ(interrupted.captured(2).toLongLong(), landedIds().size()) << text(out);
    EXPECT_TRUE(out.contains(QLatin1String("Table 'After' was not converted: the connection to the server was lost")))
            << text(out);
    EXPECT_FALSE(out.contains(QLatin1String("Start processing table 'After'"))) << text(out);
    EXPECT_FALSE(out.contains(QLatin1String("refused by the server"))) << text(out);
    EXPECT_TRUE(err.contains(QLatin1String("the connection to the server was lost"))) << text(err);
    EXPECT_GE(server.attentions(), 1);
    // Nothing goes after a lost connection: no further rows, no commit.
    EXPECT_EQ(sentAfterTheHeldOne(), "");
}

// The network drops the connection part-way through a batch of the second
// transaction: the log counts the rows of the committed transaction as
// arrived, those of the open one and the batch on its way as on their way,
// the rest as not sent, together the source's rows; what the double worked
// out as landed lies between the arrived rows and those on their way besides.
TEST_F(SqlServerFault, aConnectionDroppedMidBatchLeavesCountsThatAddUpToTheSource)
{
    const qint64 rows = 12000;
    const QString big = FaultSource::write(folder.filePath(QStringLiteral("big.mdb")), QStringLiteral("Readings"), rows,
                                          QStringLiteral("reading"));
    FreezingRelay relay(server.port());
    ASSERT_TRUE(relay.isListening());
    // Batches of a thousand rows weigh about 44 KB as the driver sends them:
    // this is inside the eighth, after the first transaction of five.
    relay.dropAfterClientBytes(7 * 44000 + 20000);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TABVAULT_SERVER_PASSWORD"), QStringLiteral("not-a-secret"));
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(folder.path());
    run.start(QStringLiteral(TABVAULT_BINARY),
              {QStringLiteral("convert"), big, QStringLiteral("--server"),
               QStringLiteral("mssql://loader@127.0.0.1:%1/wire").arg(relay.port())});
    ASSERT_TRUE(run.waitForStarted());
    ASSERT_TRUE(ended(120000)) << "the run did not end after the connection was dropped";
    ASSERT_TRUE(relay.dropped()) << "the run ended before the relay dropped its connection: " << text(out);

    EXPECT_EQ(run.exitCode(), 1) << text(err);
    const LossCounts counts = LossCounts::in(out, QStringLiteral("Readings"));
    ASSERT_TRUE(counts.found) << text(out);
    EXPECT_EQ(counts.total(), rows) << text(out);
    EXPECT_GT(counts.onTheirWay, 0) << text(out);
    EXPECT_FALSE(out.contains(QLatin1String("refused by the server"))) << text(out);
    EXPECT_TRUE(out.contains(QLatin1String("Table 'After' was not converted: the connection to the server was lost")))
            << text(out);
    const qint64 landed = landedIds().size();
    EXPECT_LE(counts.reached, landed) << text(out);
    EXPECT_LE(landed, counts.reached + counts.onTheirWay) << text(out);
}

INSTANTIATE_TEST_SUITE_P(Servers, SqlServerSilence,
                         testing::Values(SilentCase{"busyServerAnswersTheCancel", TdsTestServer::Hold::Busy},
                                         SilentCase{"stoppedServerAnswersNothing", TdsTestServer::Hold::Stopped}),
                         [](const testing::TestParamInfo<SilentCase> &info) { return std::string(info.param.name); });

} // namespace
