// Validation rules with operators and functions as CHECK constraints on the
// live MariaDB and PostgreSQL of the test run, written with the columns'
// types: a row breaks the constraint exactly where it breaks the rule in
// Access (25 / 2 is 12.5, not 12; "  " has no characters once trimmed).
#include "Fixtures.h"
#include "ReadBack.h"
#include "ServerLogin.h"
#include "TestServer.h"

#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Connection.h"
#include "connectivity/access/DbError.h"
#include "converter/Converter.h"
#include "engine/dialect/SqlDialect.h"
#include "memory/MemoryDatabase.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// One run of the test for each server in servers, which also names the environment variables its
// login comes from.
class ValidationRuleChecks : public testing::TestWithParam<TestServer>
{
};

// A table whose rows keep all its rules, so that the conversion itself must succeed with the
// constraints in place. Both tests build their own copy of it.
std::shared_ptr<MemoryDatabase> stock()
{
    auto source = std::make_shared<MemoryDatabase>();
    MemoryTable table;
    table.name = QStringLiteral("Stock");
    table.columns = {ColumnInfo{QStringLiteral("Code"), Ado::adVarWChar, 10, 0, 0},
                     ColumnInfo{QStringLiteral("Qty"), Ado::adInteger, 4, 0, 0},
                     ColumnInfo{QStringLiteral("Pack"), Ado::adInteger, 4, 0, 0},
                     ColumnInfo{QStringLiteral("Price"), Ado::adCurrency, 8, 0, 0},
                     ColumnInfo{QStringLiteral("Name"), Ado::adVarWChar, 20, 0, 0}};
    // Both rows stand on a limit: 24 / 2 is exactly 12, and the price 1000 is exactly 10 * 100. A
    // constraint written with < in place of <= would refuse them.
    table.rows = {{QStringLiteral("A1"), 24, 2, QStringLiteral("9.5"), QStringLiteral("Bolt")},
                  {QStringLiteral("B2"), 10, 1, QStringLiteral("1000"), QStringLiteral("Nut")}};
    source->tables = {table};
    // The first two rules name no column and so belong to the table. The third belongs to Price
    // and starts with its operator, with the column understood as the left side.
    source->checkRows = {
            {QStringLiteral("Stock"), QString(), QStringLiteral("[Qty]/[Pack]<=12"), QString()},
            {QStringLiteral("Stock"), QString(), QStringLiteral("Len(Trim([Name]))>0 And Left([Code],1)<>\"-\""), QString()},
            {QStringLiteral("Stock"), QStringLiteral("Price"), QStringLiteral("<=[Qty]*100"), QString()},
    };
    return source;
}

TEST_P(ValidationRuleChecks, refuseTheRowsAccessRefuses)
{
    const TestServer &server = GetParam();
    ServerLogin login(server.prefix);
    std::string why;
    READBACK_REQUIRE(login.isSet(&why), why);

    // Server and process id are both in the name, so each server's run publishes a source of its
    // own.
    const QString sourceName = QStringLiteral("rules-%1-%2").arg(QLatin1String(server.name)).arg(QCoreApplication::applicationPid());
    MemoryDatabase::publish(sourceName, stock());
    CollectingHolder holder;
    Converter conv(holder, holder);
    conv.setDestinationKind(server.kind);
    // Without the design the rules would not become constraints, and every row below would be
    // accepted.
    conv.setConvertDesign(true);
    conv.SourceDB()->open(QStringLiteral("Provider=Tabvault.Memory;Data Source=") + sourceName);
    // The process id keeps two test runs on one server out of each other's database.
    QString database = QStringLiteral("tv_rules_%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(login.openNewDatabase(conv, holder.messages, database));

    const TableConversionResult result = conv.convertTable(QStringLiteral("Stock"), VbTrue, VbTrue, VbFalse);
    ASSERT_FALSE(result.failed());
    EXPECT_TRUE(result.designGaps.isEmpty()) << result.designGaps.join(u'\n').toStdString();

    Connection &destination = *conv.DestinationDB();
    const QString insert = QStringLiteral("INSERT INTO stock (code, qty, pack, price, name) VALUES (%1)");
    // Tells whether the server took a row, not why it refused one. Each refused row below
    // therefore breaks a single rule and keeps the other two.
    const auto accepted = [&](const char *values) {
        try {
            destination.execute(insert.arg(QLatin1String(values)));
            return true;
        } catch (const DbError &) {
            return false;
        }
    };
    // On the limit of the first rule, 24 / 2 = 12, and so still allowed.
    EXPECT_TRUE(accepted("'C3', 24, 2, 10, 'Washer'"));
    // 25 / 2 is 12.5 in Access; whole-number division would let it in.
    EXPECT_FALSE(accepted("'D4', 25, 2, 10, 'Screw'"));
    // Three blanks: trimmed, the name has length 0.
    EXPECT_FALSE(accepted("'E5', 1, 1, 10, '   '"));
    // Only the first character of the code breaks a rule here.
    EXPECT_FALSE(accepted("'-6', 1, 1, 10, 'Pin'"));
    // The limit for a quantity of 1 is 100, so this price is over it by one hundredth.
    EXPECT_FALSE(accepted("'F7', 1, 1, 100.01, 'Rivet'"));
    // Shows that the refused rows left nothing behind: the two converted rows and C3 are all there
    // is.
    EXPECT_EQ(ReadBack::rowsOf(destination, QStringLiteral("SELECT code FROM stock ORDER BY code")),
              (QStringList{"A1", "B2", "C3"}));
    login.dropDatabase(conv, database);
    MemoryDatabase::withdraw(sourceName);
}

// The same constraints in a SQL Server script, which the strict checker takes.
TEST(ValidationRuleChecksScript, passesTheStrictSqlServerChecker)
{
    const QString sourceName = QStringLiteral("rules-script-%1").arg(QCoreApplication::applicationPid());
    MemoryDatabase::publish(sourceName, stock());
    CollectingHolder holder;
    Converter conv(holder, holder);
    conv.setDestinationKind(DestinationKind::SqlServer);
    conv.setConvertDesign(true);
    conv.setEventListener(&holder);
    conv.SourceDB()->open(QStringLiteral("Provider=Tabvault.Memory;Data Source=") + sourceName);
    // No destination is opened in this test; the last flag is VbTrue here, and the statements are
    // taken from what the holder was told.
    const TableConversionResult result = conv.convertTable(QStringLiteral("Stock"), VbTrue, VbTrue, VbTrue);
    MemoryDatabase::withdraw(sourceName);
    ASSERT_FALSE(result.failed());
    EXPECT_TRUE(result.designGaps.isEmpty()) << result.designGaps.join(u'\n').toStdString();
    // Both operands are cast to float, because SQL Server divides two integers as whole numbers:
    // 25 / 2 would be 12 and pass the limit.
    EXPECT_TRUE(holder.reported.contains(QStringLiteral(
            "ALTER TABLE stock ADD CONSTRAINT ck_stock_1 CHECK ((CAST(qty AS float) / CAST(pack AS float)) <= 12)")))
            << holder.reported.join(u'\n').toStdString();
    EXPECT_TRUE(ReadBack::passesStrictSqlServerCheck(holder.reported));
}

// The servers a row can be tried on for real; SQL Server is covered by the script test above
// instead.
const TestServer servers[] = {{"MariaDb", DestinationKind::MySql, "TABVAULT_TEST_MYSQL"},
                              {"PostgreSql", DestinationKind::PostgreSql, "TABVAULT_TEST_PG"}};

INSTANTIATE_TEST_SUITE_P(Servers, ValidationRuleChecks, testing::ValuesIn(servers), TestServer::nameOf);

} // namespace
