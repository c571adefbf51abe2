// Every call to a destination sends exactly one statement: a text that holds
// a second statement after the first is refused whole by each server kind,
// as a statement, as a query and as a stream, and nothing of it runs.
#include "Fixtures.h"
#include "ReadBack.h"
#include "ServerLogin.h"
#include "TestServer.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/DbError.h"
#include "connectivity/access/Provider.h"
#include "converter/Converter.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

namespace {

class OneStatementPerCall : public testing::TestWithParam<TestServer>
{
};

// Whether call threw a DbError; its text in why.
bool refused(const std::function<void()> &call, std::string &why)
{
    try {
        call();
        return false;
    } catch (const DbError &error) {
        why = error.description().toStdString();
        return true;
    }
}

TEST_P(OneStatementPerCall, aSecondStatementInATextIsRefusedAndNothingOfItRuns)
{
    const TestServer &server = GetParam();
    ServerLogin login(server.prefix);
    std::string why;
    READBACK_REQUIRE(login.isSet(&why), why);
    CollectingHolder holder;
    Converter conv(holder, holder);
    conv.setDestinationKind(server.kind);
    QString database = QStringLiteral("tv_onestatement_%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(login.openNewDatabase(conv, holder.messages, database));
    Connection &destination = *conv.DestinationDB();
    destination.execute(QStringLiteral("CREATE TABLE sentinel (x integer)"));
    destination.execute(QStringLiteral("CREATE TABLE victim (x integer)"));

    const QStringList texts = {
            QStringLiteral("INSERT INTO sentinel VALUES (1); DROP TABLE victim"),
            QStringLiteral("INSERT INTO sentinel VALUES (2);DROP TABLE victim;"),
            QStringLiteral("SELECT count(*) FROM sentinel; DROP TABLE victim"),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(refused([&] { destination.execute(text); }, why));
        EXPECT_TRUE(refused([&] { ReadBack::rowsOf(destination, text); }, why));
        EXPECT_TRUE(refused([&] {
            const std::unique_ptr<RowStream> rows = destination.stream(text);
            QVariantList values;
            while (rows->fetch(values)) {
            }
        }, why));
        // The session is still usable after each refusal.
        EXPECT_EQ(ReadBack::rowsOf(destination, QStringLiteral("SELECT count(*) FROM sentinel")),
                  QStringList{QStringLiteral("0")});
    }
    EXPECT_EQ(ReadBack::rowsOf(destination, QStringLiteral("SELECT count(*) FROM victim")),
              QStringList{QStringLiteral("0")});
    // One statement with its closing ';' is one statement.
    destination.execute(QStringLiteral("INSERT INTO sentinel VALUES (3);"));
    EXPECT_EQ(ReadBack::rowsOf(destination, QStringLiteral("SELECT x FROM sentinel;")), QStringList{QStringLiteral("3")});
    login.dropDatabase(conv, database);
}

const TestServer servers[] = {{"MariaDb", DestinationKind::MySql, "TABVAULT_TEST_MYSQL"},
                              {"PostgreSql", DestinationKind::PostgreSql, "TABVAULT_TEST_PG"},
                              {"Sqlite", DestinationKind::Sqlite, nullptr}};

INSTANTIATE_TEST_SUITE_P(Servers, OneStatementPerCall, testing::ValuesIn(servers), TestServer::nameOf);

} // namespace
