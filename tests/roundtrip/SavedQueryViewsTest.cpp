// Saved queries as views on the live MariaDB and PostgreSQL of the test run
// and in a SQLite file, read back and compared with what Access gives for
// them: DISTINCTROW over a join that outputs one table keeps each of its
// records once (a table without a key may hold two equal records, which
// DISTINCT would merge, and a record matched twice stays one row); over a
// join that outputs every table it changes nothing; UNION leaves equal rows
// out and UNION ALL keeps them; a view reading a view comes after it, and is
// dropped before it when the run comes again; two columns of one name go by
// the names Access gives them, the table's and the column's.
#include "Fixtures.h"
#include "ReadBack.h"
#include "ServerLogin.h"
#include "TestServer.h"

#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Connection.h"
#include "converter/Converter.h"
#include "engine/dialect/SqlDialect.h"
#include "memory/MemoryDatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SavedQueryViews : public testing::TestWithParam<TestServer>
{
};

std::shared_ptr<MemoryDatabase> customersAndOrders()
{
    auto source = std::make_shared<MemoryDatabase>();
    MemoryTable customers;
    customers.name = QStringLiteral("Customers");
    customers.columns = {ColumnInfo{QStringLiteral("CustomerID"), Ado::adInteger, 4, 0, 0},
                         ColumnInfo{QStringLiteral("Name"), Ado::adVarWChar, 20, 0, 0}};
    // Two equal records: the table has no key.
    customers.rows = {{1, QStringLiteral("Ann")}, {1, QStringLiteral("Ann")}, {2, QStringLiteral("Bob")},
                      {3, QStringLiteral("Cy")}};
    MemoryTable orders;
    orders.name = QStringLiteral("Orders");
    orders.columns = {ColumnInfo{QStringLiteral("OrderID"), Ado::adInteger, 4, 0, 0},
                      ColumnInfo{QStringLiteral("CustomerID"), Ado::adInteger, 4, 0, 0},
                      ColumnInfo{QStringLiteral("Freight"), Ado::adInteger, 4, 0, 0}};
    orders.rows = {{10, 1, 50}, {11, 1, 150}, {12, 2, 200}, {13, 2, 300}, {14, 9, 500}};
    source->tables = {customers, orders};
    source->queryRows = {
            // Read by the next one, listed after it: the views come in the order their reads allow.
            {QStringLiteral("Names Of Big Customers"), QStringLiteral("select"),
             QStringLiteral("SELECT DISTINCTROW [Big Customers].Name FROM [Big Customers]")},
            {QStringLiteral("Big Customers"), QStringLiteral("select"),
             QStringLiteral("SELECT DISTINCTROW Customers.Name FROM [Customers] INNER JOIN [Orders] ON "
                            "Customers.CustomerID = Orders.CustomerID WHERE (((Orders.Freight)>100))")},
            {QStringLiteral("Customer Orders"), QStringLiteral("select"),
             QStringLiteral("SELECT DISTINCTROW Customers.Name, Orders.OrderID FROM [Customers] INNER JOIN [Orders] "
                            "ON Customers.CustomerID = Orders.CustomerID")},
            {QStringLiteral("Names"), QStringLiteral("union"),
             QStringLiteral("SELECT Name AS [Who] FROM Customers\r\nUNION\r\nSELECT \"Dee\" FROM Orders ORDER BY Who")},
            {QStringLiteral("All Names"), QStringLiteral("union"),
             QStringLiteral("SELECT Name FROM Customers\r\nUNION ALL\r\nSELECT Name FROM Customers")},
            {QStringLiteral("Customers Of Orders"), QStringLiteral("select"),
             QStringLiteral("SELECT DISTINCTROW Customers.Name FROM [Customers] RIGHT JOIN [Orders] ON "
                            "Customers.CustomerID = Orders.CustomerID")},
            // Two columns named CustomerID, which Access names by their tables.
            {QStringLiteral("Orders And Customers"), QStringLiteral("select"),
             QStringLiteral("SELECT Orders.OrderID, Customers.CustomerID, Orders.CustomerID FROM [Customers] RIGHT "
                            "JOIN [Orders] ON Customers.CustomerID = Orders.CustomerID")},
    };
    return source;
}

TEST_P(SavedQueryViews, giveTheRowsAccessGives)
{
    const TestServer &server = GetParam();
    // SQLite needs no server: its database is a file.
    const bool file = server.prefix == nullptr;
    ServerLogin login(server.prefix);
    std::string why;
    READBACK_REQUIRE(login.isSet(&why), why);
    QTemporaryDir folder;

    const QString sourceName = QStringLiteral("views-%1-%2").arg(QLatin1String(server.name)).arg(QCoreApplication::applicationPid());
    MemoryDatabase::publish(sourceName, customersAndOrders());
    CollectingHolder holder;
    Converter conv(holder, holder);
    conv.setDestinationKind(server.kind);
    conv.setConvertDesign(true);
    conv.SourceDB()->open(QStringLiteral("Provider=Tabvault.Memory;Data Source=") + sourceName);
    QString database = file ? folder.filePath(QStringLiteral("views.db"))
                            : QStringLiteral("tv_views_%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(login.openNewDatabase(conv, holder.messages, database));

    const QStringList tables{QStringLiteral("Customers"), QStringLiteral("Orders")};
    for (const QString &table : tables)
        ASSERT_FALSE(conv.convertTable(table, VbTrue, VbTrue, VbFalse).failed()) << table.toStdString();
    const RelationshipsResult result = conv.ConvRelationships(tables, VbFalse);
    ASSERT_EQ(result.savedQueries.size(), 7);
    for (const SavedQuery &query : result.savedQueries)
        if (query.name == QLatin1String("Customers Of Orders"))
            EXPECT_NE(query.notConverted.indexOf(QLatin1String("it has an outer join")), -1)
                    << query.notConverted.toStdString();
        else
            EXPECT_EQ(query.notConverted.toStdString(), "") << query.name.toStdString();
    EXPECT_EQ(result.viewsCreated, 6);

    Connection &destination = *conv.DestinationDB();
    const auto rows = [&](const char *view, const char *columns) {
        return ReadBack::rowsOf(destination, QStringLiteral("SELECT %1 FROM %2 ORDER BY %1")
                                                     .arg(QLatin1String(columns),
                                                          conv.dialect().destinationIdentifier(QLatin1String(view))));
    };
    // Each of Ann's two records once, though two orders match them; Bob once for his two orders.
    const QStringList bigCustomers{QStringLiteral("Ann"), QStringLiteral("Ann"), QStringLiteral("Bob")};
    EXPECT_EQ(rows("Big Customers", "name"), bigCustomers);
    EXPECT_EQ(rows("Names Of Big Customers", "name"), bigCustomers);
    EXPECT_EQ(rows("Customer Orders", "name, orderid"),
              (QStringList{"Ann|10", "Ann|10", "Ann|11", "Ann|11", "Bob|12", "Bob|13"}));
    EXPECT_EQ(rows("Names", "who"), (QStringList{"Ann", "Bob", "Cy", "Dee"}));
    EXPECT_EQ(rows("All Names", "name"), (QStringList{"Ann", "Ann", "Ann", "Ann", "Bob", "Bob", "Cy", "Cy"}));
    // The clashing columns go by the names Access gives them, the other by its own; the
    // customer's is Null where the order has none.
    const QString bothIds = QStringLiteral("orderid, COALESCE(%1, 0), %2")
                                    .arg(conv.dialect().destinationIdentifier(QStringLiteral("Customers.CustomerID")),
                                         conv.dialect().destinationIdentifier(QStringLiteral("Orders.CustomerID")));
    EXPECT_EQ(rows("Orders And Customers", qPrintable(bothIds)),
              (QStringList{"10|1|1", "10|1|1", "11|1|1", "11|1|1", "12|2|2", "13|2|2", "14|0|9"}));
    EXPECT_EQ(ReadBack::rowsOf(destination, conv.dialect().tableColumnsQuery(QStringLiteral("orders and customers"))),
              (QStringList{"orderid", "customers.customerid", "orders.customerid"}));

    // Again into the same database: the views go first, a view before the
    // one it reads, and the tables they read can be dropped and made again.
    conv.setEventListener(&holder);
    EXPECT_EQ(conv.DropViews(tables, VbFalse), QStringList());
    const QStringList drops = holder.reported.filter(QStringLiteral("DROP VIEW IF EXISTS "));
    EXPECT_EQ(drops.size(), 6);
    EXPECT_LT(drops.indexOf(QStringLiteral("DROP VIEW IF EXISTS ") + conv.dialect().destinationIdentifier(QStringLiteral("Names Of Big Customers"))),
              drops.indexOf(QStringLiteral("DROP VIEW IF EXISTS ") + conv.dialect().destinationIdentifier(QStringLiteral("Big Customers"))));
    for (const QString &table : tables)
        ASSERT_FALSE(conv.convertTable(table, VbTrue, VbTrue, VbFalse).failed()) << table.toStdString();
    EXPECT_EQ(conv.ConvRelationships(tables, VbFalse).viewsCreated, 6);
    EXPECT_EQ(rows("Big Customers", "name"), bigCustomers);
    // A run that keeps the destination's tables keeps its views as well.
    const RelationshipsResult kept = conv.ConvRelationships({}, VbFalse, VbFalse, tables);
    EXPECT_EQ(kept.viewsCreated, 0);
    EXPECT_EQ(kept.viewsKept, 6);
    EXPECT_EQ(rows("Big Customers", "name"), bigCustomers);
    conv.setEventListener(nullptr);
    login.dropDatabase(conv, database);
    MemoryDatabase::withdraw(sourceName);
}

// The same views in a SQL Server script, which the strict checker takes.
TEST(SavedQueryViewsScript, passesTheStrictSqlServerChecker)
{
    const QString sourceName = QStringLiteral("views-script-%1").arg(QCoreApplication::applicationPid());
    MemoryDatabase::publish(sourceName, customersAndOrders());
    CollectingHolder holder;
    Converter conv(holder, holder);
    conv.setDestinationKind(DestinationKind::SqlServer);
    conv.setConvertDesign(true);
    conv.setEventListener(&holder);
    conv.SourceDB()->open(QStringLiteral("Provider=Tabvault.Memory;Data Source=") + sourceName);
    const QStringList tables{QStringLiteral("Customers"), QStringLiteral("Orders")};
    for (const QString &table : tables)
        ASSERT_FALSE(conv.convertTable(table, VbTrue, VbTrue, VbTrue).failed()) << table.toStdString();
    EXPECT_EQ(conv.ConvRelationships(tables, VbTrue).viewsCreated, 6);
    MemoryDatabase::withdraw(sourceName);
    EXPECT_EQ(holder.reported.filter(QStringLiteral("CREATE VIEW ")).size(), 6);
    EXPECT_TRUE(holder.reported.contains(QStringLiteral(
            "GO\r\nCREATE VIEW [orders and customers] AS SELECT [orders].[orderid], [customers].[customerid] AS "
            "[customers.customerid], [orders].[customerid] AS [orders.customerid] FROM [customers] RIGHT JOIN [orders] "
            "ON [customers].[customerid] = [orders].[customerid]")))
            << holder.reported.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(holder.reported.contains(QStringLiteral(
            "GO\r\nCREATE VIEW [big customers] AS SELECT [customers].[name] FROM [customers] WHERE (EXISTS (SELECT * "
            "FROM [orders] WHERE ([customers].[customerid] = [orders].[customerid]) AND (((([orders].[freight]) > "
            "100)))))")))
            << holder.reported.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ReadBack::passesStrictSqlServerCheck(holder.reported));
}

const TestServer servers[] = {{"MariaDb", DestinationKind::MySql, "TABVAULT_TEST_MYSQL"},
                              {"PostgreSql", DestinationKind::PostgreSql, "TABVAULT_TEST_PG"},
                              {"Sqlite", DestinationKind::Sqlite, nullptr}};

INSTANTIATE_TEST_SUITE_P(Servers, SavedQueryViews, testing::ValuesIn(servers), TestServer::nameOf);

} // namespace
