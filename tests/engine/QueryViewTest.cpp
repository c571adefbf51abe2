// Saved queries as the bodies of views: DISTINCTROW dropped where it changes
// nothing, a semi-join where the output leaves tables out, a refusal where
// that cannot be shown to be the same; unions part by part.
#include "engine/accesssql/DistinctRowRewriter.h"
#include "engine/accesssql/QueryViewTranslator.h"
#include "engine/dialect/SqlDialect.h"
#include "engine/accesssql/StarExpander.h"
#include "tsqlcheck/TsqlCheck.h"

#include <gtest/gtest.h>

namespace {

// One statement and what the rewriter must make of it. Each row sets either rewritten or refusal
// and leaves the other null; the test branches on rewritten alone.
struct DistinctRowCase
{
    const char *name;
    const char *access;
    const char *rewritten; // nullptr: refused
    const char *refusal;   // part of the reason
};

// DISTINCTROW drops rows that repeat the same source records, so it matters only when some joined
// table gives no output column. With one table, or a column from every table, the word just goes.
// Otherwise the tables left out move into an EXISTS: a customer with three orders over 100 would
// come three times from the plain join and comes once here. In
// conditionsOnTheOutputAloneStayOutside, A.k = B.k and A.x > 1 stay in the outer WHERE, and only
// B.j = C.j, which needs C, goes inside.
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

// Empty on purpose: TEST_P needs a class of the suite's name, and the base gives each test its row
// through GetParam.
class DistinctRow : public testing::TestWithParam<DistinctRowCase>
{
};

// The columns of the tables the cases read; none for the others.
std::optional<QStringList> caseColumns(const QString &table)
{
    // CustomerID is listed for both Orders and Customers, so a bare [CustomerID] over their join
    // has two possible owners and the query is refused. FirstName and CompanyName each occur in
    // one table only, which lets the rewriter place them. Adding a column to these lists can
    // therefore turn an accepted case into a refused one.
    if (table == QLatin1String("Employees"))
        return QStringList{"EmployeeID", "FirstName", "LastName"};
    if (table == QLatin1String("Orders"))
        return QStringList{"OrderID", "EmployeeID", "CustomerID", "Freight"};
    if (table == QLatin1String("Customers"))
        return QStringList{"CustomerID", "CompanyName"};
    // No value means the columns are not known, which differs from an empty list. A and B end
    // here, so the bare [y] of columnWithoutItsTable cannot be given to either of them.
    return std::nullopt;
}

TEST_P(DistinctRow, isDroppedOrMadeASemiJoinOrRefused)
{
    const DistinctRowCase &c = GetParam();
    // The second argument names the saved queries, so that Order Subtotals is told apart from a
    // table, and the third finds the owner of a column written without its table. Cases that
    // qualify every column do not depend on the lookup for that.
    const DistinctRowRewriter::Result result =
            DistinctRowRewriter::rewrite(QString::fromUtf8(c.access), {QStringLiteral("Order Subtotals")}, caseColumns);
    if (c.rewritten) {
        EXPECT_EQ(result.refusal.toStdString(), "");
        // The text is compared exactly, spaces included. Where the statement is put together again
        // from its words, brackets stand apart: Max(Z.y) is expected back as Max ( Z.y ). A change
        // in spacing alone fails here although the SQL means the same.
        EXPECT_EQ(result.sql.toStdString(), c.rewritten);
    } else {
        // Only a part of the reason is looked for, so its wording around that part may change. The
        // sql of a refused query is not looked at. A TOP ordered by B.z has to be refused because
        // B would disappear into the EXISTS, where the outer ORDER BY cannot reach it.
        EXPECT_NE(result.refusal.indexOf(QString::fromUtf8(c.refusal)), -1) << result.refusal.toStdString();
    }
}

// The row's name becomes the test's name unchanged, so a new row needs a name that is unique in
// its table and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, DistinctRow, testing::ValuesIn(distinctRowCases),
                         [](const testing::TestParamInfo<DistinctRowCase> &info) { return std::string(info.param.name); });

// One union with its text in two dialects. mySql and sqlServer are null together in the refused
// rows, because the test decides by mySql alone whether a translation or a refusal is due.
struct UnionCase
{
    const char *name;
    const char *access;
    const char *mySql;   // nullptr: refused
    const char *sqlServer;
    const char *refusal; // part of the reason
};

// Names come out in lower case and quoted, and a double-quoted Access text becomes '...' for MySQL
// and N'...' for SQL Server. The word between two parts is kept where it stands: UNION ALL, then
// UNION in threeParts. The final ORDER BY City is absent from the result. Reasons count the parts
// from 1. The first part names the columns of the whole union, so its unnamed a + 1 is refused,
// and its clashing t.a and u.a get an AS while v.a in the second part gets none.
const UnionCase unionCases[] = {
    {"keepsTheWordBetweenItsParts",
     "SELECT City, CompanyName, \"Customers\" AS [Relationship] FROM Customers\r\nUNION\r\nSELECT City, CompanyName, "
     "\"Suppliers\" FROM Suppliers ORDER BY City",
     "SELECT `city`, `companyname`, 'Customers' AS `relationship` FROM `customers` UNION SELECT `city`, "
     "`companyname`, 'Suppliers' FROM `suppliers`",
     "SELECT [city], [companyname], N'Customers' AS [relationship] FROM [customers] UNION SELECT [city], "
     "[companyname], N'Suppliers' FROM [suppliers]",
     nullptr},
    {"threeParts", "SELECT [a] FROM [t] UNION ALL SELECT [b] FROM [u] UNION SELECT [c] FROM [v w]",
     "SELECT `a` FROM `t` UNION ALL SELECT `b` FROM `u` UNION SELECT `c` FROM `v w`",
     "SELECT [a] FROM [t] UNION ALL SELECT [b] FROM [u] UNION SELECT [c] FROM [v w]", nullptr},
    {"partsDropTheirDistinctRow", "SELECT DISTINCTROW t.a FROM t UNION SELECT DISTINCTROW u.b FROM u",
     "SELECT `t`.`a` FROM `t` UNION SELECT `u`.`b` FROM `u`", "SELECT [t].[a] FROM [t] UNION SELECT [u].[b] FROM [u]", nullptr},
    {"aPartWithoutFrom", "Select Table1.col1 where Table1.col1 = \"foo\" UNION Select Table2.col1 FROM Table2",
     nullptr, nullptr, "part 1 of its union: it reads no table (it has no FROM)"},
    {"aPartWithTop", "SELECT a FROM t UNION SELECT TOP 3 b FROM u", nullptr, nullptr,
     "part 2 of its union has a TOP"},
    {"theFirstPartNamesTheColumns", "SELECT a + 1 FROM t UNION SELECT b FROM u", nullptr, nullptr, "part 1 of its union"},
    {"theFirstPartNamesItsClashingColumnsByTheirTables", "SELECT t.a, u.a FROM t, u UNION SELECT v.a, v.b FROM v",
     "SELECT `t`.`a` AS `t.a`, `u`.`a` AS `u.a` FROM `t`, `u` UNION SELECT `v`.`a`, `v`.`b` FROM `v`",
     "SELECT [t].[a] AS [t.a], [u].[a] AS [u.a] FROM [t], [u] UNION SELECT [v].[a], [v].[b] FROM [v]", nullptr},
};

class UnionQuery : public testing::TestWithParam<UnionCase>
{
};

TEST_P(UnionQuery, becomesAViewPartByPart)
{
    const UnionCase &c = GetParam();
    // The kind has to be union here; the other tests build their queries with selectQuery, which
    // sets select.
    const SavedQuery query{QStringLiteral("q"), QStringLiteral("union"), QString::fromUtf8(c.access)};
    // Neither a type lookup nor a column lookup is passed, so a case added here cannot count on
    // known column types or on stars being written out.
    const ViewTranslation mySql = QueryViewTranslator(SqlDialect::of(DestinationKind::MySql), {}).translate(query);
    const ViewTranslation sqlServer =
            QueryViewTranslator(SqlDialect::of(DestinationKind::SqlServer), {}).translate(query);
    // The MySQL expectation speaks for both dialects. For a translated row the SQL Server text is
    // compared but its refusal is not, and for a refused row only the MySQL result is examined.
    if (c.mySql) {
        EXPECT_EQ(mySql.refusal.toStdString(), "");
        EXPECT_EQ(mySql.select.toStdString(), c.mySql);
        EXPECT_EQ(sqlServer.select.toStdString(), c.sqlServer);
    } else {
        // A refusal must leave the select empty, so that a caller never holds half a translated
        // union together with a reason.
        EXPECT_EQ(mySql.select.toStdString(), "");
        EXPECT_NE(mySql.refusal.indexOf(QString::fromUtf8(c.refusal)), -1) << mySql.refusal.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnionQuery, testing::ValuesIn(unionCases),
                         [](const testing::TestParamInfo<UnionCase> &info) { return std::string(info.param.name); });

// A query before and after its stars are written out. There is no field for a refusal: where a
// star has to stay, expanded simply repeats access.
struct StarCase
{
    const char *name;
    const char *access;
    const char *expanded;
};

// Written-out columns are bracketed and carry the name the star was written with: Products.* gives
// [Products].[ID], but p.* gives [p].[ID]. The text around the star stays, DISTINCTROW included. A
// lone star over a join lists the tables in the order of the FROM, so the two columns of
// Categories come before the three of Products. Over a single table it stays a star.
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
    // Both tables have an ID and a Name, so the expected texts also show that a written-out column
    // is qualified by its table; without that, ID would be ambiguous in the join.
    const auto columnsOf = [](const QString &table) -> std::optional<QStringList> {
        if (table == QLatin1String("Products"))
            return QStringList{"ID", "Name", "CategoryID"};
        if (table == QLatin1String("Categories"))
            return QStringList{"ID", "Name"};
        // This is the answer for Some Query, and it is what keeps [Some Query].* as it is.
        return std::nullopt;
    };
    EXPECT_EQ(StarExpander::expand(QString::fromUtf8(GetParam().access), columnsOf).toStdString(), GetParam().expanded);
}

INSTANTIATE_TEST_SUITE_P(Cases, StarColumns, testing::ValuesIn(starCases),
                         [](const testing::TestParamInfo<StarCase> &info) { return std::string(info.param.name); });

// Two columns of one name are called as Access calls them, by their tables
// and a dot; a column whose name is its own keeps it. Where Access's names
// are not known for certain the query is refused.
struct OutputNameCase
{
    const char *name;
    const char *access;
    // The view's query in each dialect; nullptr: refused, with the reason.
    const char *sqlServer;
    const char *mySql;
    const char *postgreSql;
    const char *sqlite;
    // PostgreSQL again, but with NameCase::AsInSource: the same query gives "Customers.Name" here
    // and "customers.name" in the postgreSql field. The generated name follows the case rule of
    // the names it is made from.
    const char *postgreSqlKeepingCase;
    const char *refusal;
};

// Only clashing columns are renamed: beside Customers.Name and Shippers.Name, Orders.ID keeps its
// plain name. The new name is a single identifier with a dot in it, `customers.name`, not a table
// and a column. Names clash without regard to case, so a.ID and b.id are both renamed, and an
// alias takes the table's place, as in p.name. The last rows are refused: a clash with a name
// given by AS, a column without its table, one column output twice, and a given name equal to a
// generated one.
const OutputNameCase outputNameCases[] = {
    {"twoTablesColumnsOfOneName", "SELECT Orders.ID, Customers.Name, Shippers.Name FROM Customers, Orders, Shippers",
     "SELECT [orders].[id], [customers].[name] AS [customers.name], [shippers].[name] AS [shippers.name] "
     "FROM [customers], [orders], [shippers]",
     "SELECT `orders`.`id`, `customers`.`name` AS `customers.name`, `shippers`.`name` AS `shippers.name` "
     "FROM `customers`, `orders`, `shippers`",
     "SELECT \"orders\".\"id\", \"customers\".\"name\" AS \"customers.name\", \"shippers\".\"name\" AS \"shippers.name\" "
     "FROM \"customers\", \"orders\", \"shippers\"",
     "SELECT `orders`.`id`, `customers`.`name` AS `customers.name`, `shippers`.`name` AS `shippers.name` "
     "FROM `customers`, `orders`, `shippers`",
     "SELECT \"Orders\".\"ID\", \"Customers\".\"Name\" AS \"Customers.Name\", \"Shippers\".\"Name\" AS "
     "\"Shippers.Name\" FROM \"Customers\", \"Orders\", \"Shippers\"",
     nullptr},
    {"aStarBesideAColumnOfItsName", "SELECT Products.*, Categories.Name FROM Categories, Products",
     "SELECT [products].[id], [products].[name] AS [products.name], [products].[categoryid], "
     "[categories].[name] AS [categories.name] FROM [categories], [products]",
     "SELECT `products`.`id`, `products`.`name` AS `products.name`, `products`.`categoryid`, "
     "`categories`.`name` AS `categories.name` FROM `categories`, `products`",
     "SELECT \"products\".\"id\", \"products\".\"name\" AS \"products.name\", \"products\".\"categoryid\", "
     "\"categories\".\"name\" AS \"categories.name\" FROM \"categories\", \"products\"",
     "SELECT `products`.`id`, `products`.`name` AS `products.name`, `products`.`categoryid`, "
     "`categories`.`name` AS `categories.name` FROM `categories`, `products`",
     "SELECT \"Products\".\"ID\", \"Products\".\"Name\" AS \"Products.Name\", \"Products\".\"CategoryID\", "
     "\"Categories\".\"Name\" AS \"Categories.Name\" FROM \"Categories\", \"Products\"",
     nullptr},
    {"aTableTwiceByItsAliases", "SELECT p.Name, [Boss Of].Name FROM Products AS p, Products AS [Boss Of]",
     "SELECT [p].[name] AS [p.name], [boss of].[name] AS [boss of.name] FROM [products] AS [p], "
     "[products] AS [boss of]",
     "SELECT `p`.`name` AS `p.name`, `boss of`.`name` AS `boss of.name` FROM `products` AS `p`, "
     "`products` AS `boss of`",
     "SELECT \"p\".\"name\" AS \"p.name\", \"boss of\".\"name\" AS \"boss of.name\" FROM \"products\" AS \"p\", "
     "\"products\" AS \"boss of\"",
     "SELECT `p`.`name` AS `p.name`, `boss of`.`name` AS `boss of.name` FROM `products` AS `p`, "
     "`products` AS `boss of`",
     "SELECT \"p\".\"Name\" AS \"p.Name\", \"Boss Of\".\"Name\" AS \"Boss Of.Name\" FROM \"Products\" AS \"p\", "
     "\"Products\" AS \"Boss Of\"",
     nullptr},
    {"namesThatDifferInCaseAlone", "SELECT a.ID, b.id FROM a, b", "SELECT [a].[id] AS [a.id], [b].[id] AS [b.id] FROM [a], [b]",
     "SELECT `a`.`id` AS `a.id`, `b`.`id` AS `b.id` FROM `a`, `b`", "SELECT \"a\".\"id\" AS \"a.id\", \"b\".\"id\" AS \"b.id\" FROM \"a\", \"b\"",
     "SELECT `a`.`id` AS `a.id`, `b`.`id` AS `b.id` FROM `a`, `b`",
     "SELECT \"a\".\"ID\" AS \"a.ID\", \"b\".\"id\" AS \"b.id\" FROM \"a\", \"b\"", nullptr},
    {"aQueryReadsTheseNamesOfAnother", "SELECT DISTINCTROW q.[Customers.Name], q.ID FROM q",
     "SELECT [q].[customers.name], [q].[id] FROM [q]", "SELECT `q`.`customers.name`, `q`.`id` FROM `q`",
     "SELECT \"q\".\"customers.name\", \"q\".\"id\" FROM \"q\"", "SELECT `q`.`customers.name`, `q`.`id` FROM `q`",
     "SELECT \"q\".\"Customers.Name\", \"q\".\"ID\" FROM \"q\"", nullptr},
    {"oneOfThemByAnAs", "SELECT Customers.Name AS Name, Shippers.Name FROM Customers, Shippers", nullptr, nullptr,
     nullptr, nullptr, nullptr,
     "two of its columns are named 'Name', one of them by an AS, and the names Access gives such columns are not known"},
    {"twoAses", "SELECT Customers.Name AS Who, Shippers.Name AS Who FROM Customers, Shippers", nullptr, nullptr,
     nullptr, nullptr, nullptr, "two of its columns are named 'Who', one of them by an AS"},
    {"oneOfThemWithoutItsTable", "SELECT Name, Shippers.Name FROM Customers, Shippers", nullptr, nullptr, nullptr,
     nullptr, nullptr,
     "two of its columns are named 'Name', one of them without its table, and the names Access gives such columns "
     "are not known"},
    {"oneColumnTwice", "SELECT Customers.Name, Customers.Name FROM Customers", nullptr, nullptr, nullptr, nullptr,
     nullptr, "it outputs Customers.Name twice"},
    {"aGivenNameMeetsAnotherColumns",
     "SELECT Customers.Name, Shippers.Name, Orders.ID AS [Customers.Name] FROM Customers, Orders, Shippers", nullptr,
     nullptr, nullptr, nullptr, nullptr, "two of its columns are named 'Customers.Name'"},
};

// The suite shares its name with the plain TEST on name lengths below; the instantiation's prefix
// keeps the two apart in GoogleTest.
class OutputNames : public testing::TestWithParam<OutputNameCase>
{
};

// Wraps a statement as the saved query q of kind select. The tests below share it, and the one on
// semicolons overwrites the kind afterwards for its unions.
SavedQuery selectQuery(const QString &sql)
{
    SavedQuery query;
    query.name = QStringLiteral("q");
    query.kind = QStringLiteral("select");
    query.sql = sql;
    return query;
}

// The row with Products.* needs this lookup: the star has to become ID, Name and CategoryID before
// its Name can be seen to clash with Categories.Name. Customers, Orders and Shippers are not known
// here, which does no harm because their columns are written out in the queries.
std::optional<QStringList> productColumns(const QString &table)
{
    if (table == QLatin1String("Products"))
        return QStringList{"ID", "Name", "CategoryID"};
    if (table == QLatin1String("Categories"))
        return QStringList{"ID", "Name"};
    return std::nullopt;
}

TEST_P(OutputNames, areThoseAccessGivesOrRefused)
{
    const OutputNameCase &c = GetParam();
    const SavedQuery query = selectQuery(QString::fromUtf8(c.access));
    // Each dialect is paired with the text expected of it. The array keeps pointers to the objects
    // SqlDialect::of returns, so PostgreSQL can take part twice, once for each way of treating the
    // case of names.
    const std::pair<const SqlDialect *, const char *> dialects[] = {
            {&SqlDialect::of(DestinationKind::SqlServer), c.sqlServer},
            {&SqlDialect::of(DestinationKind::MySql), c.mySql},
            {&SqlDialect::of(DestinationKind::PostgreSql), c.postgreSql},
            {&SqlDialect::of(DestinationKind::Sqlite), c.sqlite},
            {&SqlDialect::of(DestinationKind::PostgreSql, SqlDialect::NameCase::AsInSource), c.postgreSqlKeepingCase}};
    for (const auto &[dialect, expected] : dialects) {
        // The type lookup stays empty and only the column lookup is given, as these queries hold
        // no expression whose translation depends on a type.
        const ViewTranslation view = QueryViewTranslator(*dialect, {}, {}, productColumns).translate(query);
        // In a refused row all five texts are null, so each dialect has to give a reason that
        // contains the same part. A clash of names is a matter of the source query and not of the
        // destination.
        if (expected) {
            EXPECT_EQ(view.refusal.toStdString(), "");
            EXPECT_EQ(view.select.toStdString(), expected);
        } else {
            EXPECT_EQ(view.select.toStdString(), "");
            EXPECT_NE(view.refusal.indexOf(QString::fromUtf8(c.refusal)), -1) << view.refusal.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputNames, testing::ValuesIn(outputNameCases),
                         [](const testing::TestParamInfo<OutputNameCase> &info) { return std::string(info.param.name); });

// A name Access gives is refused where the destination would not keep it
// whole: SQL Server keeps 128 characters, MySQL 64, PostgreSQL 63 bytes (and
// cuts a longer name without an error); SQLite has no limit.
TEST(OutputNames, longerThanTheDestinationKeepsAreRefused)
{
    // The rows sit on both sides of each limit. The generated name is two characters longer than
    // the table's: 61 letters give 63, the most PostgreSQL takes, and 62 give 64, the most MySQL
    // takes. The row of 31 umlauts tells bytes from characters: each takes two bytes in UTF-8, so
    // 31 * 2 + 2 = 64 bytes are too many for PostgreSQL, though MySQL counts only 33 characters.
    // 126 and 127 letters do the same for SQL Server's 128.
    const struct
    {
        QString table;   // its columns' names with the dot: the table, "." and "x"
        // Whether the destination keeps the generated name whole. SQLite needs no flag and is
        // expected to accept every row.
        bool sqlServer, mySql, postgreSql;
    } cases[] = {
            {QString(61, u'a'), true, true, true},                 // 63 characters
            {QString(62, u'a'), true, true, false},                // 64
            {QString(31, QChar(0xe4)), true, true, false},         // 33 characters, 64 bytes
            {QString(63, u'a'), true, false, false},               // 65
            {QString(126, u'a'), true, false, false},              // 128
            {QString(127, u'a'), false, false, false},             // 129
    };
    for (const auto &c : cases) {
        // The length identifies the failing row, since no two rows have tables of the same length.
        SCOPED_TRACE(c.table.size());
        // The second column b.x is there to clash. Without it [%1].x would keep the name x, no
        // long name would be generated, and no row could reach a limit. One arg call fills both
        // places of %1.
        const SavedQuery query = selectQuery(QStringLiteral("SELECT [%1].x, b.x FROM [%1], b").arg(c.table));
        const std::pair<DestinationKind, bool> dialects[] = {{DestinationKind::SqlServer, c.sqlServer},
                                                             {DestinationKind::MySql, c.mySql},
                                                             {DestinationKind::PostgreSql, c.postgreSql},
                                                             {DestinationKind::Sqlite, true}};
        for (const auto &[kind, fits] : dialects) {
            const ViewTranslation view = QueryViewTranslator(SqlDialect::of(kind), {}).translate(query);
            // A name that fits only has to pass without a refusal; the select itself is not
            // compared, since the rows of OutputNames cover its form.
            if (fits) {
                EXPECT_EQ(view.refusal.toStdString(), "");
            } else {
                // The reason gives the generated name in full, so whoever reads it can find the
                // column. The text is checked up to the colon because what follows depends on the
                // destination.
                EXPECT_NE(view.refusal.indexOf(QStringLiteral("its column named '%1.x' needs a shorter name: ").arg(c.table)), -1)
                        << view.refusal.toStdString();
            }
        }
    }
    // The whole sentence is compared once, with the destination's name and its limit. 62 letters
    // and ".x" make 64 bytes, one more than PostgreSQL takes.
    const SavedQuery query = selectQuery(QStringLiteral("SELECT [%1].x, b.x FROM [%1], b").arg(QString(62, u'a')));
    EXPECT_EQ(QueryViewTranslator(SqlDialect::of(DestinationKind::PostgreSql), {}).translate(query).refusal.toStdString(),
              "its column named '" + std::string(62, 'a') + ".x' needs a shorter name: PostgreSQL takes names of at "
              "most 63 bytes");
}

// A number with an exponent is one number, as Access reads it; digits that run
// straight into a name are no number at all, and no view is guessed from them.
TEST(QueryNumbers, keepTheirExponentOrRefuseTheQuery)
{
    // An accepted number is copied as it was written, with its own e or E and its sign: 2.5e-3 is
    // not turned into 0.0025. In 1E5x the exponent ends at 5 and a letter follows at once, and
    // 12abc does the same without an exponent. Read as a number and a separate word, either could
    // pass for something the query does not say.
    const struct
    {
        const char *access;
        const char *mySql;   // nullptr: refused
    } cases[] = {
            {"SELECT t.a FROM t WHERE t.a > 1E5", "SELECT `t`.`a` FROM `t` WHERE `t`.`a` > 1E5"},
            {"SELECT t.a FROM t WHERE t.a < 2.5e-3 OR t.a > 7E+2", "SELECT `t`.`a` FROM `t` WHERE `t`.`a` < 2.5e-3 OR `t`.`a` > 7E+2"},
            {"SELECT t.a FROM t WHERE t.a > 1E5x", nullptr},
            {"SELECT t.a FROM t WHERE t.a > 12abc", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.access);
        const ViewTranslation view =
                QueryViewTranslator(SqlDialect::of(DestinationKind::MySql), {}).translate(selectQuery(QString::fromUtf8(c.access)));
        // One null field is enough to mark a refusal here, as both refused rows share the reason
        // checked below.
        if (c.mySql) {
            EXPECT_EQ(view.refusal.toStdString(), "");
            EXPECT_EQ(view.select.toStdString(), c.mySql);
        } else {
            EXPECT_EQ(view.select.toStdString(), "");
            EXPECT_NE(view.refusal.indexOf(QStringLiteral("a number runs into a name")), -1) << view.refusal.toStdString();
        }
    }
}

// A saved query is one statement: a ';' before its end would start a second
// one on the destination, so the query is refused, in every dialect and in
// every part of a union; a ';' inside a string is part of the string.
TEST(QueryStatements, aSemicolonBeforeTheEndRefusesTheQuery)
{
    // What matters is what follows the ';'. In "t;; ALTER ROLE" another statement follows, so the
    // query is refused, while in "t;;" nothing does and both are dropped. A ';' directly before
    // UNION only closes its part, so that row is translated. In 'x;y' it is text and has to be
    // kept.
    const struct
    {
        const char *access;
        // Handed to the query as its kind, so that the union rows are read part by part.
        const char *kind;
        bool refused;
    } cases[] = {
            {"SELECT [Name] FROM [T] WHERE [Name]=\"x\"; DROP SCHEMA [public] CASCADE", "select", true},
            {"SELECT t.a FROM t;; ALTER ROLE r PASSWORD 'p'", "select", true},
            {"SELECT t.a FROM t UNION SELECT u.a FROM u; DROP TABLE victim", "union", true},
            {"SELECT t.a FROM t; UNION SELECT u.a FROM u", "union", false},
            {"SELECT t.a FROM t WHERE t.a = 'x;y';", "select", false},
            {"SELECT t.a FROM t;;", "select", false},
    };
    // All rows run for each destination, because the end of the source statement must be found
    // alike whatever dialect is written.
    for (const DestinationKind kind :
         {DestinationKind::SqlServer, DestinationKind::MySql, DestinationKind::PostgreSql, DestinationKind::Sqlite}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.access);
            SavedQuery query = selectQuery(QString::fromUtf8(c.access));
            // selectQuery has set select, which would be wrong for the two union rows.
            query.kind = QString::fromLatin1(c.kind);
            const ViewTranslation view = QueryViewTranslator(SqlDialect::of(kind), {}).translate(query);
            if (c.refused) {
                EXPECT_EQ(view.select.toStdString(), "");
                EXPECT_NE(view.refusal.indexOf(QStringLiteral("holds a ';' before its end")), -1)
                        << view.refusal.toStdString();
            } else {
                EXPECT_EQ(view.refusal.toStdString(), "");
                // Each ';' in the result has to belong to a kept 'x;y'. That row gives 1 - 1 = 0
                // and the other accepted rows 0 - 0 = 0. A closing ';' carried over from the
                // source would give 1, and the select could not stand as the body of a view.
                EXPECT_EQ(view.select.count(QLatin1Char(';')) - view.select.count(QStringLiteral("x;y")), 0)
                        << view.select.toStdString();
            }
        }
    }
}

} // namespace


namespace {

// Every clause of a query is written from its tree: names always quoted by
// the dialect's rule, an ON with & or \ as a WHERE with them is (with the
// columns' types), a Like pattern by the one translation that refuses what
// is a wildcard on one side only, subqueries as statements of their own.
struct WritingCase
{
    const char *name;
    const char *access;
    const char *mySql;      // nullptr: refused, with the reason
    const char *postgreSql;
    const char *sqlServer;
    const char *sqlite;
    // A part of the reason, set exactly in the rows whose four texts are null. Each of the four
    // dialects must give it.
    const char *refusal;
};

const WritingCase writingCases[] = {
    {"namesThatAreNoReservedWordsAreQuotedToo", "SELECT Name FROM Customers", "SELECT `name` FROM `customers`",
     "SELECT \"name\" FROM \"customers\"", "SELECT [name] FROM [customers]", "SELECT `name` FROM `customers`",
     nullptr},
    {"anAmpersandInAJoinsOnJoinsTexts", "SELECT T.Code FROM T INNER JOIN U ON T.Code = U.A & U.B",
     "SELECT `t`.`code` FROM `t` INNER JOIN `u` ON (`t`.`code` = CASE WHEN `u`.`a` IS NULL AND `u`.`b` IS NULL THEN "
     "NULL ELSE CONCAT(COALESCE(`u`.`a`, ''), COALESCE(`u`.`b`, '')) END)",
     "SELECT \"t\".\"code\" FROM \"t\" INNER JOIN \"u\" ON (\"t\".\"code\" = CASE WHEN \"u\".\"a\" IS NULL AND "
     "\"u\".\"b\" IS NULL THEN NULL ELSE (COALESCE(\"u\".\"a\", E'') || COALESCE(\"u\".\"b\", E'')) END)",
     "SELECT [t].[code] FROM [t] INNER JOIN [u] ON ([t].[code] = CASE WHEN [u].[a] IS NULL AND [u].[b] IS NULL THEN "
     "NULL ELSE (COALESCE([u].[a], N'') + COALESCE([u].[b], N'')) END)",
     "SELECT `t`.`code` FROM `t` INNER JOIN `u` ON (`t`.`code` = CASE WHEN `u`.`a` IS NULL AND `u`.`b` IS "
     "NULL THEN NULL ELSE (COALESCE(`u`.`a`, '') || COALESCE(`u`.`b`, '')) END)",
     nullptr},
    {"aBackslashInAJoinsOnDividesWholeNumbers", "SELECT T.Code FROM T INNER JOIN U ON T.N = U.M \\ 2",
     "SELECT `t`.`code` FROM `t` INNER JOIN `u` ON (`t`.`n` = (`u`.`m` DIV 2))",
     "SELECT \"t\".\"code\" FROM \"t\" INNER JOIN \"u\" ON (\"t\".\"n\" = (\"u\".\"m\" / 2))",
     "SELECT [t].[code] FROM [t] INNER JOIN [u] ON ([t].[n] = ([u].[m] / 2))",
     "SELECT `t`.`code` FROM `t` INNER JOIN `u` ON (`t`.`n` = (`u`.`m` / 2))", nullptr},
    {"anAmpersandOfUnknownTypesInAnOnIsRefused", "SELECT T.Code FROM T INNER JOIN V ON T.Code = V.X & V.Y", nullptr,
     nullptr, nullptr, nullptr, "its expression [T].[Code] = [V].[X] & [V].[Y] uses & joining a value whose type is not known"},
    {"aLikePatternWithABackslashIsRefused", "SELECT U.A FROM U WHERE U.A Like \"a\\b*\"", nullptr, nullptr, nullptr,
     nullptr, "the Like pattern \"a\\b*\""},
    {"aLikePatternWithBracketsIsRefused", "SELECT U.A FROM U WHERE U.A Like \"[a-b]*\"", nullptr, nullptr, nullptr,
     nullptr, "the Like pattern \"[a-b]*\""},
    {"aLikePatternInAnOn", "SELECT T.Code FROM T INNER JOIN U ON U.A Like \"a*\"",
     "SELECT `t`.`code` FROM `t` INNER JOIN `u` ON `u`.`a` LIKE 'a%'",
     "SELECT \"t\".\"code\" FROM \"t\" INNER JOIN \"u\" ON \"u\".\"a\" LIKE E'a%'",
     "SELECT [t].[code] FROM [t] INNER JOIN [u] ON [u].[a] LIKE N'a%'",
     "SELECT `t`.`code` FROM `t` INNER JOIN `u` ON `u`.`a` LIKE 'a%'", nullptr},
    {"aSubqueryInWhereIsAStatementOfItsOwn",
     "SELECT T.Code FROM T WHERE T.Code IN (SELECT U.A & U.B FROM U WHERE U.B = \"x\")",
     "SELECT `t`.`code` FROM `t` WHERE `t`.`code` IN (SELECT CASE WHEN `u`.`a` IS NULL AND `u`.`b` IS NULL THEN NULL "
     "ELSE CONCAT(COALESCE(`u`.`a`, ''), COALESCE(`u`.`b`, '')) END FROM `u` WHERE `u`.`b` = 'x')",
     "SELECT \"t\".\"code\" FROM \"t\" WHERE \"t\".\"code\" IN (SELECT CASE WHEN \"u\".\"a\" IS NULL AND \"u\".\"b\" "
     "IS NULL THEN NULL ELSE (COALESCE(\"u\".\"a\", E'') || COALESCE(\"u\".\"b\", E'')) END FROM \"u\" WHERE "
     "\"u\".\"b\" = E'x')",
     "SELECT [t].[code] FROM [t] WHERE [t].[code] IN (SELECT CASE WHEN [u].[a] IS NULL AND [u].[b] IS NULL THEN NULL "
     "ELSE (COALESCE([u].[a], N'') + COALESCE([u].[b], N'')) END FROM [u] WHERE [u].[b] = N'x')",
     "SELECT `t`.`code` FROM `t` WHERE `t`.`code` IN (SELECT CASE WHEN `u`.`a` IS NULL AND `u`.`b` IS "
     "NULL THEN NULL ELSE (COALESCE(`u`.`a`, '') || COALESCE(`u`.`b`, '')) END FROM `u` WHERE `u`.`b` = "
     "'x')",
     nullptr},
    {"notKeepsWhatItNegates", "SELECT T.Code FROM T WHERE NOT T.N = 1 AND T.Code Is Not Null",
     "SELECT `t`.`code` FROM `t` WHERE NOT (`t`.`n` = 1) AND `t`.`code` IS NOT NULL",
     "SELECT \"t\".\"code\" FROM \"t\" WHERE NOT (\"t\".\"n\" = 1) AND \"t\".\"code\" IS NOT NULL",
     "SELECT [t].[code] FROM [t] WHERE NOT ([t].[n] = 1) AND [t].[code] IS NOT NULL",
     "SELECT `t`.`code` FROM `t` WHERE NOT (`t`.`n` = 1) AND `t`.`code` IS NOT NULL", nullptr},
    {"aBlockCommentIsNoComment", "SELECT T.Code /* x */ FROM T", nullptr, nullptr, nullptr, nullptr,
     "where a value should stand"},
    {"aLineCommentIsNoComment", "SELECT T.Code FROM T WHERE T.N > 1 -- x", nullptr, nullptr, nullptr, nullptr,
     "its expression [T].[N] > 1 - - [x] uses"},
    {"commentsInTextsAreTexts", "SELECT T.Code FROM T WHERE T.Code <> \"/* x */\" And T.Code <> \"-- x\"",
     "SELECT `t`.`code` FROM `t` WHERE `t`.`code` <> '/* x */' AND `t`.`code` <> '-- x'",
     "SELECT \"t\".\"code\" FROM \"t\" WHERE \"t\".\"code\" <> E'/* x */' AND \"t\".\"code\" <> E'-- x'",
     "SELECT [t].[code] FROM [t] WHERE [t].[code] <> N'/* x */' AND [t].[code] <> N'-- x'",
     "SELECT `t`.`code` FROM `t` WHERE `t`.`code` <> '/* x */' AND `t`.`code` <> '-- x'", nullptr},
    {"quotesOfEveryDialectInNames", "SELECT [x'); DROP TABLE v; --].[a\"b] AS [tick`] FROM [x'); DROP TABLE v; --]",
     "SELECT `x'); drop table v; --`.`a\"b` AS `tick``` FROM `x'); drop table v; --`",
     "SELECT \"x'); drop table v; --\".\"a\"\"b\" AS \"tick`\" FROM \"x'); drop table v; --\"",
     "SELECT [x'); drop table v; --].[a\"b] AS [tick`] FROM [x'); drop table v; --]",
     "SELECT `x'); drop table v; --`.`a\"b` AS `tick``` FROM `x'); drop table v; --`", nullptr},
    {"aSubquerysOrderWithoutTopIsLeftOut",
     "SELECT T.Code FROM T WHERE T.Code IN (SELECT U.A FROM U ORDER BY U.B)",
     "SELECT `t`.`code` FROM `t` WHERE `t`.`code` IN (SELECT `u`.`a` FROM `u`)",
     "SELECT \"t\".\"code\" FROM \"t\" WHERE \"t\".\"code\" IN (SELECT \"u\".\"a\" FROM \"u\")",
     "SELECT [t].[code] FROM [t] WHERE [t].[code] IN (SELECT [u].[a] FROM [u])",
     "SELECT `t`.`code` FROM `t` WHERE `t`.`code` IN (SELECT `u`.`a` FROM `u`)", nullptr},
    {"aTopOfNoWholeNumberIsRefused", "SELECT TOP 1.5 T.Code FROM T ORDER BY T.Code", nullptr, nullptr, nullptr, nullptr,
     "its TOP is not a number of rows"},
    {"aWordAfterTheStatementIsRefused", "SELECT T.Code FROM T WHERE T.N = 1 DROP TABLE victim", nullptr, nullptr,
     nullptr, nullptr, "DROP is not translated"},
};

class QueryWriting : public testing::TestWithParam<WritingCase>
{
};

TEST_P(QueryWriting, writesEveryClauseFromTheTree)
{
    using Type = AccessQueryExpression::Type;
    const WritingCase &c = GetParam();
    const auto types = [](const QString &table, const QString &column) -> std::optional<Type> {
        if ((table == QLatin1String("T") && column == QLatin1String("Code"))
            || (table == QLatin1String("U") && (column == QLatin1String("A") || column == QLatin1String("B"))))
            return Type::Text;
        if ((table == QLatin1String("T") && column == QLatin1String("N")) || (table == QLatin1String("U") && column == QLatin1String("M")))
            return Type::Long;
        // V is left out so that V.X & V.Y has no known types, which is the refusal one of the rows
        // expects. Adding V here would turn that row into a translated one.
        return std::nullopt;
    };
    const std::pair<DestinationKind, const char *> dialects[] = {{DestinationKind::MySql, c.mySql},
                                                                 {DestinationKind::PostgreSql, c.postgreSql},
                                                                 {DestinationKind::SqlServer, c.sqlServer},
                                                                 {DestinationKind::Sqlite, c.sqlite}};
    for (const auto &[kind, expected] : dialects) {
        // The types are the third argument; no column lookup follows, so a star in a new row would
        // not be written out.
        const ViewTranslation view =
                QueryViewTranslator(SqlDialect::of(kind), {}, types).translate(selectQuery(QString::fromUtf8(c.access)));
        if (expected) {
            EXPECT_EQ(view.refusal.toStdString(), "");
            EXPECT_EQ(view.select.toStdString(), expected);
        } else {
            EXPECT_EQ(view.select.toStdString(), "");
            EXPECT_NE(view.refusal.indexOf(QString::fromUtf8(c.refusal)), -1) << view.refusal.toStdString();
        }
    }
}

// What SQL Server gets passes the strict checker, as views over the tables.
TEST(QueryWritingForSqlServer, passesTheStrictChecker)
{
    // The tables carry the lower-case names of the expected texts and the columns that the
    // accepted rows read. The types match the lookup of the test above: code, a and b are texts
    // that + can join, n and m are int so that / divides whole numbers. An accepted row that reads
    // another table or column needs it declared here too.
    QStringList statements = {QStringLiteral("CREATE TABLE t( code nvarchar(10), n int );"),
                              QStringLiteral("CREATE TABLE u( a nvarchar(10), b nvarchar(10), m int );"),
                              QStringLiteral("CREATE TABLE customers( name nvarchar(10) );"),
                              QStringLiteral("CREATE TABLE [x'); drop table v; --]( [a\"b] int );")};
    int views = 0;
    for (const WritingCase &c : writingCases) {
        // A refused row has no SQL Server text, so it gives no view and uses up no number.
        if (!c.sqlServer)
            continue;
        // SQL Server takes CREATE VIEW only as the first statement of its batch, so each view
        // needs a GO before it.
        statements.append(QStringLiteral("GO"));
        // The counter gives each view a name of its own, v1, v2 and so on. The query is filled in
        // last, after the number, so nothing in its text is taken for a placeholder.
        statements.append(QStringLiteral("CREATE VIEW v%1 AS %2;").arg(++views).arg(QString::fromUtf8(c.sqlServer)));
    }
    // The tables and all views are checked in one run, so a failure shows the checker's whole
    // output and not the name of a row. View vN belongs to the Nth row that has a SQL Server text.
    const TsqlCheckResult check = TsqlCheck::checkStatements(statements);
    EXPECT_TRUE(check.passed()) << check.output.toStdString();
}

// This runs the rows one by one against the four dialects, apart from the checker's test above,
// which reads the same table directly. A changed SQL Server text thus has to satisfy both.
INSTANTIATE_TEST_SUITE_P(Cases, QueryWriting, testing::ValuesIn(writingCases),
                         [](const testing::TestParamInfo<WritingCase> &info) { return std::string(info.param.name); });

} // namespace
