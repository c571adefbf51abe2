// Saved queries as the bodies of views: DISTINCTROW dropped where it changes
// nothing, a semi-join where the output leaves tables out, a refusal where
// that cannot be shown to be the same; unions part by part.
#include "engine/DistinctRowRewriter.h"
#include "engine/QueryViewTranslator.h"
#include "engine/SqlDialect.h"
#include "engine/StarExpander.h"

#include <gtest/gtest.h>

namespace {

struct DistinctRowCase
{
    const char *name;
    const char *access;
    const char *rewritten; // nullptr: refused
    const char *refusal;   // part of the reason
};

const DistinctRowCase distinctRowCases[] = {
    {"oneTable", "SELECT DISTINCTROW Orders.OrderID FROM Orders WHERE Orders.Freight > 5",
     "SELECT Orders.OrderID FROM Orders WHERE Orders.Freight > 5", nullptr},
    {"everyTableGivesAField",
     "SELECT DISTINCTROW Categories.CategoryName, Products.ProductName FROM [Categories] INNER JOIN [Products] ON "
     "Categories.CategoryID = Products.CategoryID ORDER BY Categories.CategoryName",
     "SELECT Categories.CategoryName, Products.ProductName FROM [Categories] INNER JOIN [Products] ON "
     "Categories.CategoryID = Products.CategoryID ORDER BY Categories.CategoryName",
     nullptr},
    {"aTableByItsAlias",
     "SELECT DISTINCTROW c.CategoryName, p.ProductName FROM Categories AS c INNER JOIN Products p ON c.CategoryID = "
     "p.CategoryID",
     "SELECT c.CategoryName, p.ProductName FROM Categories AS c INNER JOIN Products p ON c.CategoryID = p.CategoryID",
     nullptr},
    {"loneStar", "SELECT DISTINCTROW * FROM A INNER JOIN B ON A.k = B.k", "SELECT * FROM A INNER JOIN B ON A.k = B.k",
     nullptr},
    {"semiJoinKeepsTheOutputTablesRows",
     "SELECT DISTINCTROW Customers.CompanyName FROM [Customers] INNER JOIN [Orders] ON Customers.CustomerID = "
     "Orders.CustomerID WHERE (((Orders.Freight)>100))",
     "SELECT Customers.CompanyName FROM [Customers] WHERE ( EXISTS ( SELECT * FROM [Orders] WHERE ( "
     "Customers.CustomerID = Orders.CustomerID ) AND ( ( ( ( Orders.Freight ) > 100 ) ) ) ) )",
     nullptr},
    {"conditionsOnTheOutputAloneStayOutside",
     "SELECT DISTINCTROW A.x, B.y FROM (A INNER JOIN B ON A.k = B.k) INNER JOIN C ON B.j = C.j WHERE A.x > 1 ORDER "
     "BY A.x",
     "SELECT A.x, B.y FROM A, B WHERE ( A.k = B.k ) AND ( A.x > 1 ) AND ( EXISTS ( SELECT * FROM C WHERE ( B.j = "
     "C.j ) ) ) ORDER BY A.x",
     nullptr},
    {"topOrderedByTheOutput",
     "SELECT DISTINCTROW TOP 5 A.x FROM A INNER JOIN B ON A.k = B.k ORDER BY A.x DESC",
     "SELECT TOP 5 A.x FROM A WHERE ( EXISTS ( SELECT * FROM B WHERE ( A.k = B.k ) ) ) ORDER BY A.x DESC", nullptr},
    {"outerJoin",
     "SELECT DISTINCTROW Customers.CustomerID FROM [Customers] RIGHT JOIN [Orders] ON Customers.CustomerID = "
     "Orders.CustomerID",
     nullptr, "it has an outer join"},
    {"grouped",
     "SELECT DISTINCTROW A.x, Sum(A.y) AS s FROM A INNER JOIN B ON A.k = B.k GROUP BY A.x", nullptr,
     "it groups its rows"},
    {"columnWithoutItsTable", "SELECT DISTINCTROW A.x, [y] FROM A INNER JOIN B ON A.k = B.k", nullptr,
     "does not name its table"},
    {"aColumnWithoutItsTableFoundInTheOneTableThatHasIt",
     "SELECT DISTINCTROW Orders.OrderID, [FirstName] FROM Employees INNER JOIN Orders ON Employees.EmployeeID = "
     "Orders.EmployeeID",
     "SELECT Orders.OrderID, [FirstName] FROM Employees INNER JOIN Orders ON Employees.EmployeeID = Orders.EmployeeID",
     nullptr},
    {"semiJoinOverAColumnWithoutItsTable",
     "SELECT DISTINCTROW [CompanyName] FROM Customers INNER JOIN Orders ON Customers.CustomerID = Orders.CustomerID",
     "SELECT [CompanyName] FROM Customers WHERE ( EXISTS ( SELECT * FROM Orders WHERE ( Customers.CustomerID = "
     "Orders.CustomerID ) ) )",
     nullptr},
    {"aColumnTwoTablesHave",
     "SELECT DISTINCTROW [CustomerID] FROM Customers INNER JOIN Orders ON Customers.CustomerID = Orders.CustomerID",
     nullptr, "does not name its table"},
    {"savedQueryOnTheOutputSide",
     "SELECT DISTINCTROW [Order Subtotals].Subtotal FROM [Orders] INNER JOIN [Order Subtotals] ON Orders.OrderID = "
     "[Order Subtotals].OrderID",
     nullptr, "saved query 'Order Subtotals'"},
    {"topOrderedByAnotherTable", "SELECT DISTINCTROW TOP 5 A.x FROM A INNER JOIN B ON A.k = B.k ORDER BY B.z",
     nullptr, "ordered by a table it does not output"},
    {"unknownTable", "SELECT DISTINCTROW Z.x FROM A INNER JOIN B ON A.k = B.k", nullptr,
     "names 'Z', which is not a table of its FROM"},
    {"oneTableWithASubqueryInItsSelectList",
     "SELECT DISTINCTROW A.x, (SELECT Max(Z.y) FROM Z) AS m FROM A",
     "SELECT A.x, ( SELECT Max ( Z.y ) FROM Z ) AS m FROM A", nullptr},
    {"subqueryInFrom", "SELECT DISTINCTROW A.x FROM (SELECT * FROM T) AS A INNER JOIN B ON A.k = B.k", nullptr,
     "subquery"},
    {"nestedJoins",
     "SELECT DISTINCTROW Categories.CategoryName, Products.ProductName, Sum([Order Details].Quantity) AS [Q] FROM "
     "([Categories] INNER JOIN [Products] ON Categories.CategoryID = Products.CategoryID) INNER JOIN ([Orders] INNER "
     "JOIN [Order Details] ON Orders.OrderID = [Order Details].OrderID) ON Products.ProductID = [Order "
     "Details].ProductID WHERE (((Orders.ShippedDate) Between #1/1/95# And #12/31/95#)) GROUP BY "
     "Categories.CategoryName, Products.ProductName",
     nullptr, "it groups its rows"},
};

class DistinctRow : public testing::TestWithParam<DistinctRowCase>
{
};

// The columns of the tables the cases read; none for the others.
std::optional<QStringList> caseColumns(const QString &table)
{
    if (table == QLatin1String("Employees"))
        return QStringList{"EmployeeID", "FirstName", "LastName"};
    if (table == QLatin1String("Orders"))
        return QStringList{"OrderID", "EmployeeID", "CustomerID", "Freight"};
    if (table == QLatin1String("Customers"))
        return QStringList{"CustomerID", "CompanyName"};
    return std::nullopt;
}

TEST_P(DistinctRow, isDroppedOrMadeASemiJoinOrRefused)
{
    const DistinctRowCase &c = GetParam();
    const DistinctRowRewriter::Result result =
            DistinctRowRewriter::rewrite(QString::fromUtf8(c.access), {QStringLiteral("Order Subtotals")}, caseColumns);
    if (c.rewritten) {
        EXPECT_EQ(result.refusal.toStdString(), "");
        EXPECT_EQ(result.sql.toStdString(), c.rewritten);
    } else {
        EXPECT_NE(result.refusal.indexOf(QString::fromUtf8(c.refusal)), -1) << result.refusal.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DistinctRow, testing::ValuesIn(distinctRowCases),
                         [](const testing::TestParamInfo<DistinctRowCase> &info) { return std::string(info.param.name); });

struct UnionCase
{
    const char *name;
    const char *access;
    const char *mySql;   // nullptr: refused
    const char *sqlServer;
    const char *refusal; // part of the reason
};

const UnionCase unionCases[] = {
    {"keepsTheWordBetweenItsParts",
     "SELECT City, CompanyName, \"Customers\" AS [Relationship] FROM Customers\r\nUNION\r\nSELECT City, CompanyName, "
     "\"Suppliers\" FROM Suppliers ORDER BY City",
     "SELECT city, companyname, 'Customers' AS relationship FROM customers UNION SELECT city, companyname, "
     "'Suppliers' FROM suppliers",
     "SELECT city, companyname, N'Customers' AS relationship FROM customers UNION SELECT city, companyname, "
     "N'Suppliers' FROM suppliers",
     nullptr},
    {"threeParts", "SELECT a FROM t UNION ALL SELECT b FROM u UNION SELECT c FROM [v w]",
     "SELECT a FROM t UNION ALL SELECT b FROM u UNION SELECT c FROM `v w`",
     "SELECT a FROM t UNION ALL SELECT b FROM u UNION SELECT c FROM [v w]", nullptr},
    {"partsDropTheirDistinctRow", "SELECT DISTINCTROW t.a FROM t UNION SELECT DISTINCTROW u.b FROM u",
     "SELECT t.a FROM t UNION SELECT u.b FROM u", "SELECT t.a FROM t UNION SELECT u.b FROM u", nullptr},
    {"aPartWithoutFrom", "Select Table1.col1 where Table1.col1 = \"foo\" UNION Select Table2.col1 FROM Table2",
     nullptr, nullptr, "part 1 of its union: it reads no table (it has no FROM)"},
    {"aPartWithTop", "SELECT a FROM t UNION SELECT TOP 3 b FROM u", nullptr, nullptr,
     "part 2 of its union has a TOP"},
    {"theFirstPartNamesTheColumns", "SELECT a + 1 FROM t UNION SELECT b FROM u", nullptr, nullptr, "part 1 of its union"},
};

class UnionQuery : public testing::TestWithParam<UnionCase>
{
};

TEST_P(UnionQuery, becomesAViewPartByPart)
{
    const UnionCase &c = GetParam();
    const SavedQuery query{QStringLiteral("q"), QStringLiteral("union"), QString::fromUtf8(c.access)};
    const ViewTranslation mySql = QueryViewTranslator(SqlDialect::of(DestinationKind::MySql), {}).translate(query);
    const ViewTranslation sqlServer =
            QueryViewTranslator(SqlDialect::of(DestinationKind::SqlServer), {}).translate(query);
    if (c.mySql) {
        EXPECT_EQ(mySql.refusal.toStdString(), "");
        EXPECT_EQ(mySql.select.toStdString(), c.mySql);
        EXPECT_EQ(sqlServer.select.toStdString(), c.sqlServer);
    } else {
        EXPECT_EQ(mySql.select.toStdString(), "");
        EXPECT_NE(mySql.refusal.indexOf(QString::fromUtf8(c.refusal)), -1) << mySql.refusal.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnionQuery, testing::ValuesIn(unionCases),
                         [](const testing::TestParamInfo<UnionCase> &info) { return std::string(info.param.name); });

struct StarCase
{
    const char *name;
    const char *access;
    const char *expanded;
};

const StarCase starCases[] = {
    {"besideAnotherColumn", "SELECT DISTINCTROW Products.*, Categories.Name FROM Categories INNER JOIN Products ON "
                            "Categories.ID = Products.CategoryID",
     "SELECT DISTINCTROW [Products].[ID], [Products].[Name], [Products].[CategoryID], Categories.Name FROM Categories "
     "INNER JOIN Products ON Categories.ID = Products.CategoryID"},
    {"byItsAlias", "SELECT p.*, 1 AS x FROM Products AS p", "SELECT [p].[ID], [p].[Name], [p].[CategoryID], 1 AS x FROM Products AS p"},
    {"aloneOverAJoin", "SELECT * FROM Categories, Products",
     "SELECT [Categories].[ID], [Categories].[Name], [Products].[ID], [Products].[Name], [Products].[CategoryID] FROM "
     "Categories, Products"},
    {"aloneOverOneTableStays", "SELECT * FROM Products", "SELECT * FROM Products"},
    {"overASavedQueryStays", "SELECT [Some Query].*, Products.ID FROM [Some Query], Products",
     "SELECT [Some Query].*, Products.ID FROM [Some Query], Products"},
};

class StarColumns : public testing::TestWithParam<StarCase>
{
};

TEST_P(StarColumns, areWrittenOutWhereTheTableIsKnown)
{
    const auto columnsOf = [](const QString &table) -> std::optional<QStringList> {
        if (table == QLatin1String("Products"))
            return QStringList{"ID", "Name", "CategoryID"};
        if (table == QLatin1String("Categories"))
            return QStringList{"ID", "Name"};
        return std::nullopt;
    };
    EXPECT_EQ(StarExpander::expand(QString::fromUtf8(GetParam().access), columnsOf).toStdString(), GetParam().expanded);
}

INSTANTIATE_TEST_SUITE_P(Cases, StarColumns, testing::ValuesIn(starCases),
                         [](const testing::TestParamInfo<StarCase> &info) { return std::string(info.param.name); });

} // namespace
