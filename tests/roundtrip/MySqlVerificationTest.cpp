// The verification of a run into the live MariaDB: nwind's Orders converted,
// then changed on the server after it was loaded and before it is read back,
// as another client could. Whatever was changed, the run finds it, counts the
// rows that differ and fails the table; a table left alone is verified.
#include "Fixtures.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/DbError.h"
#include "converter/Converter.h"
#include "run/ConversionRun.h"
#include "run/RunClock.h"
#include "run/RunObserver.h"

#include "RequiredInCi.h"

#include <QCoreApplication>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

class FixedClock : public RunClock
{
public:
    QString timeOfDay() override { return QStringLiteral("14:05:09"); }
    quint32 tickCount() override { return 0; }
};

// Runs the test's statement on the server when Orders is about to be verified.
class ChangingObserver : public RunObserver
{
public:
    std::function<void(const QString &)> beforeVerifying;
    void tableVerifying(const QString &name) override
    {
        if (beforeVerifying)
            beforeVerifying(name);
    }
    bool exitConfirmed() override { return false; }
};

struct ChangeCase
{
    const char *what;
    const char *statement;   // run on the server before Orders is read back; empty for none
    qint64 missing;          // source rows not found on the server
    qint64 extra;            // server rows not in the source
    // When many rows differ, several share a bucket of the digest and the
    // counts are a lower bound, though never below nine tenths of the truth here.
    bool exact = true;
    const char *firstMissing = nullptr;   // the first source row the server lacks; null: not checked
};

class MySqlVerification : public testing::TestWithParam<ChangeCase> {};

TEST_P(MySqlVerification, findsWhatChangedOnTheServerAfterLoading)
{
    const ChangeCase &c = GetParam();
    QString host = qEnvironmentVariable("TABVAULT_TEST_MYSQL_HOST");
    const FixtureFile nwind = Fixtures::file("nwind.mdb");
    if (host.isEmpty() || !QFile::exists(nwind.path)) {
        TABVAULT_SKIP_UNLESS_CI() << "no server (TABVAULT_TEST_MYSQL_*) or no nwind.mdb";
    }
    CollectingHolder holder;
    Converter conv(holder, holder);
    conv.setDestinationKind(DestinationKind::MySql);
    QString sourcePassword;
    ASSERT_TRUE(isTrue(conv.OpenSourceDB(nwind.path, sourcePassword)));
    QString user = qEnvironmentVariable("TABVAULT_TEST_MYSQL_USER");
    QString password = qEnvironmentVariable("TABVAULT_TEST_MYSQL_PASSWORD");
    qint32 port = qEnvironmentVariable("TABVAULT_TEST_MYSQL_PORT").toInt();
    QString database = QStringLiteral("tv_verify_%1_%2").arg(QString::fromLatin1(c.what).replace(u' ', u'_')).arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(isTrue(conv.OpenDestinationDB(host, user, password, port, database)))
            << holder.messages.join(u'\n').toStdString();

    RunSettings settings;
    settings.scenario = 0;
    settings.tables = {{QStringLiteral("Shippers"), true}, {QStringLiteral("Orders"), true}};
    settings.databaseName = database;
    settings.verify = true;
    ChangingObserver observer;
    QString changeError;
    observer.beforeVerifying = [&](const QString &name) {
        if (name != QLatin1String("Orders") || !*c.statement)
            return;
        try {
            conv.DestinationDB()->execute(QString::fromLatin1(c.statement));
        } catch (const DbError &error) {
            changeError = error.description();
        }
    };
    FixedClock clock;
    ConversionRun run(conv, clock);
    const RunOutcome outcome = run.run(settings, observer);
    ASSERT_TRUE(changeError.isEmpty()) << changeError.toStdString();

    ASSERT_EQ(outcome.report.tables.size(), 2);
    const TableReport &shippers = outcome.report.tables.at(0);
    EXPECT_EQ(shippers.verification.state, TableVerification::State::Verified);
    EXPECT_EQ(shippers.status, TableReport::Status::Converted);
    const TableReport &orders = outcome.report.tables.at(1);
    EXPECT_EQ(orders.rowsWritten, 830);
    EXPECT_EQ(orders.verification.sourceRows, 830);
    EXPECT_EQ(orders.verification.serverRows, 830 - c.missing + c.extra);
    if (c.exact) {
        EXPECT_EQ(orders.verification.rowsMissing, c.missing);
        EXPECT_EQ(orders.verification.rowsExtra, c.extra);
    } else {
        EXPECT_LE(orders.verification.rowsMissing, c.missing);
        EXPECT_GE(orders.verification.rowsMissing, c.missing * 9 / 10);
        EXPECT_LE(orders.verification.rowsExtra, c.extra);
        EXPECT_GE(orders.verification.rowsExtra, c.extra * 9 / 10);
    }
    if (c.firstMissing)
        EXPECT_EQ(orders.verification.firstMissingRow.toStdString(), c.firstMissing);
    const bool changed = c.missing + c.extra > 0;
    EXPECT_EQ(orders.verification.state,
              changed ? TableVerification::State::Differs : TableVerification::State::Verified);
    EXPECT_EQ(orders.status, changed ? TableReport::Status::Failed : TableReport::Status::Converted);
    EXPECT_EQ(outcome.succeeded(), !changed);
    if (changed)
        EXPECT_TRUE(outcome.log.contains(QLatin1String("] Table 'Orders' failed: the server's copy differs from the source: ")))
                << outcome.log.toStdString();
    conv.DestinationDB()->execute(QStringLiteral("DROP DATABASE `%1`").arg(database));
}

INSTANTIATE_TEST_SUITE_P(
        Changes, MySqlVerification,
        testing::Values(ChangeCase{"nothing", "", 0, 0, true, ""},
                        ChangeCase{"a text", "UPDATE orders SET shipname = CONCAT(shipname, '!') WHERE orderid = 10250", 1, 1, true,
                                   "OrderID = 10250"},
                        ChangeCase{"a date by a second",
                                   "UPDATE orders SET orderdate = orderdate + INTERVAL 1 SECOND WHERE orderid = 10300", 1, 1, true,
                                   "OrderID = 10300"},
                        ChangeCase{"a value to null", "UPDATE orders SET shipregion = NULL WHERE orderid = 10250 "
                                                      "OR shipregion IS NOT NULL LIMIT 1", 1, 1},
                        ChangeCase{"a row deleted", "DELETE FROM orders WHERE orderid = 10251", 1, 0, true, "OrderID = 10251"},
                        ChangeCase{"a row added", "INSERT INTO orders (orderid) VALUES (1)", 0, 1, true, ""},
                        ChangeCase{"every freight", "UPDATE orders SET freight = freight + 1", 830, 830, false}),
        [](const testing::TestParamInfo<ChangeCase> &info) {
            std::string name = info.param.what;
            for (char &ch : name)
                if (ch == ' ')
                    ch = '_';
            return name;
        });

} // namespace
