// Expressions of select queries over nwind.mdb's own tables, made views on
// the live MariaDB and PostgreSQL of the test run with the types the source
// gives its columns, and read back: every row must hold what Access computes
// from the source's values (& with Null, a whole number as text, texts'
// functions, IIf, Nz, IsNull, date parts, weekdays and differences, exact
// Currency arithmetic, division as doubles, CCur's rounding, \ and Mod, sums
// in a HAVING), and two columns of one name under the names Access gives them.
#include "Fixtures.h"
#include "ReadBack.h"
#include "ServerLogin.h"
#include "TestServer.h"

#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Connection.h"
#include "connectivity/access/DbError.h"
#include "connectivity/access/Recordset.h"
#include "converter/Converter.h"
#include "engine/accesssql/AccessQueryTranslator.h"
#include "engine/design/DesignCatalogue.h"
#include "engine/dialect/SqlDialect.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QMap>
#include <cmath>

#include <gtest/gtest.h>

namespace {

// Builds views from translated Access queries on a live server and compares their rows with values
// worked out in C++ from the source's own rows. Each check takes the same path: createView
// translates and creates the view, the source tables are read by column name, the expected rows
// are put together in the view's column order, and both sides are joined, sorted and compared as
// text. The tables must be converted before any view is made, since the views read them. A
// separate test puts the same queries behind a generated SQL Server script and hands it to a
// checker, with no server involved. Changing a query means changing its expected columns and its
// string of kinds too.
class QueryExpressionViews : public testing::TestWithParam<TestServer>
{
};

// The queries, over nwind.mdb's tables as Access has them.
const char *const peopleQuery =
        "SELECT Employees.EmployeeID, [FirstName] & \" \" & [LastName] AS [FullName], [Region] & [Region] AS "
        "[RegionTwice], \"#\" & [EmployeeID] AS [Code], Left([FirstName], 3) AS [Initials], Len([LastName]) "
        "AS [NameLength], Mid([LastName], 2, 3) AS [Middle], IIf([Region] Is "
        "Null, \"abroad\", [Region]) AS [Where], Nz([Region], \"-\") AS [RegionOrDash], Year([BirthDate]) AS "
        "[BirthYear], DateDiff(\"yyyy\", [BirthDate], [HireDate]) AS [YearsToHire], DateAdd(\"m\", 1, [HireDate]) "
        "AS [MonthAfterHire], Weekday([BirthDate]) AS [BirthWeekday], Weekday([HireDate], 2) AS [HireWeekday] FROM "
        "Employees";
const char *const freightQuery =
        "SELECT Orders.OrderID, [Freight] * 2 AS [TwiceFreight], [Freight] / 3 AS [ThirdFreight], CCur([Freight] / "
        "3) AS [ThirdCurrency], [EmployeeID] \\ 2 AS [HalfEmployee], [EmployeeID] Mod 3 AS [EmployeeRest], "
        "DateDiff(\"d\", [OrderDate], [ShippedDate]) AS [DaysToShip], DatePart(\"q\", [OrderDate]) AS [Quarter] "
        "FROM Orders WHERE [Freight] * 2 > 100 And (IsNull([ShipRegion]) Or [EmployeeID] > 2)";
// Texts with letters beyond ASCII, where upper case and a search without
// regard to case are Access's only on some destinations.
const char *const companiesQuery =
        "SELECT Customers.CustomerID, UCase([CompanyName]) AS [Shouted], InStr([CompanyName], \"E\") AS [FirstE] FROM "
        "Customers";
// Invoices' two CompanyName columns, which Access names by their tables.
const char *const shipmentsQuery =
        "SELECT Orders.OrderID, Customers.CompanyName, Shippers.CompanyName, Orders.ShipName FROM Shippers INNER JOIN "
        "(Customers INNER JOIN Orders ON Customers.CustomerID = Orders.CustomerID) ON Shippers.ShipperID = "
        "Orders.ShipVia";
// The HAVING repeats the sum's expression instead of its alias, and its limit is strict: an order
// of exactly 1000 is left out.
const char *const grossQuery =
        "SELECT [Order Details].OrderID, Sum([UnitPrice] * [Quantity]) AS [GrossAmount], Count(*) AS [Lines] FROM "
        "[Order Details] GROUP BY [Order Details].OrderID HAVING Sum([UnitPrice] * [Quantity]) > 1000";

// The types the source's design gives the columns of its tables.
AccessQueryTranslator::ColumnTypes columnTypes(Connection &source, DesignCatalogue &design)
{
    // The function holds references to the connection and the catalogue, so both must outlive the
    // translator that is given it. A column the design doesn't have gives no type instead of a
    // guessed one.
    return [&source, &design](const QString &table, const QString &column) -> std::optional<AccessQueryExpression::Type> {
        // The design is held in a local because the column found below is a pointer, used while
        // that local is alive.
        const TableDesign tableDesign = design.designOf(source, table);
        if (const ColumnDesign *found = tableDesign.column(column))
            return AccessQueryExpression::typeOf(found->type);
        return std::nullopt;
    };
}

// A Currency value in ten-thousandths, from its exact decimal text.
qint64 tenThousandths(const QString &text)
{
    // Works on the digits alone, so no binary fraction gets in: 32.38 gives 32 * 10000 + 3800 =
    // 323800. Digits after the fourth are cut, not rounded.
    const QStringList parts = text.trimmed().split(u'.');
    // The sign is taken from the text because the whole part can lose it: -0.5 has the whole part
    // 0 and the fraction 5000, and becomes -5000 through this flag.
    const bool negative = parts[0].startsWith(u'-');
    const QString fraction = (parts.size() > 1 ? parts[1] : QString()).leftJustified(4, u'0').left(4);
    const qint64 whole = parts[0].mid(negative ? 1 : 0).toLongLong();
    const qint64 value = whole * 10000 + fraction.toLongLong();
    return negative ? -value : value;
}

// Writes the sign apart from the digits, for the same reason as in tenThousandths: -5000 / 10000
// is 0, and the text has to be -0.5000. The fraction is padded to four digits, so 50 gives 0.0050.
QString currencyText(qint64 value)
{
    return QString::asprintf("%s%lld.%04lld", value < 0 ? "-" : "", std::llabs(value) / 10000, std::llabs(value) % 10000);
}

// A value read back as the compared text: numbers of a Currency column to 4
// places, doubles as their shortest exact text, dates to the second.
QString readText(const QVariant &value, char kind)
{
    // Tested before the kind, since a null variant would otherwise turn into 0 or an empty text
    // and pass for a real value.
    if (value.isNull())
        return QStringLiteral("Null");
    switch (kind) {
    // Going through ten-thousandths evens out the number of places a server writes: 64.76 and
    // 64.7600 both become 64.7600.
    case 'c': return currencyText(tenThousandths(value.toString()));
    // Seventeen significant digits tell any two doubles apart, so equal text here means an equal
    // value, down to the last bit.
    case 'd': return QString::number(value.toDouble(), 'g', 17);
    case 't': return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default: return value.toString();
    }
}

// Every row of a query on the connection, each value by its kind (one
// letter per column: c Currency, d double, t date, anything else as text).
QStringList rows(Connection &connection, const QString &query, const char *kinds)
{
    // The kinds are indexed by column without a check of their length, so the string needs a
    // letter for each column of the query. The cursor location has to be set before the recordset
    // opens.
    Recordset set;
    set.setCursorLocation(Ado::adUseClient);
    set.open(query, connection);
    QStringList result;
    for (; !set.eof(); set.moveNext()) {
        QStringList values;
        for (int i = 0; i < set.fields().count(); ++i)
            values << readText(set.fields().item(i).value(), kinds[i]);
        result << values.join(u'|');
    }
    set.close();
    // The views have no ORDER BY, so the rows are put in text order, and the expected lists get
    // the same sort. Duplicate rows stay, and so are counted.
    result.sort();
    return result;
}

// The source's rows of a table, each as its columns' values by name.
QList<QMap<QString, QVariant>> sourceRows(Connection &source, const QString &table)
{
    Recordset set;
    set.setCursorLocation(Ado::adUseClient);
    // The brackets are needed for a name with a space, such as Order Details.
    set.open(QStringLiteral("select * from [%1]").arg(table), source);
    QList<QMap<QString, QVariant>> result;
    for (; !set.eof(); set.moveNext()) {
        // The keys are case-sensitive and spelled as the source has them. A lookup with a misspelt
        // name gives a null variant, which would look like a Null in the data.
        QMap<QString, QVariant> row;
        for (int i = 0; i < set.fields().count(); ++i)
            row.insert(set.fields().item(i).name(), set.fields().item(i).value());
        result << row;
    }
    set.close();
    return result;
}

TEST_P(QueryExpressionViews, giveWhatAccessComputesFromTheSource)
{
    const TestServer &server = GetParam();
    ServerLogin login(server.prefix);
    std::string why;
    READBACK_REQUIRE(login.isSet(&why), why);
    const FixtureFile fixture = Fixtures::file("nwind.mdb");
    READBACK_REQUIRE(QFileInfo::exists(fixture.path), "nwind.mdb is not in " + Fixtures::folder().toStdString());

    CollectingHolder holder;
    Converter conv(holder, holder);
    conv.setDestinationKind(server.kind);
    QString sourcePath = fixture.path, sourcePassword;
    ASSERT_TRUE(isTrue(conv.OpenSourceDB(sourcePath, sourcePassword)));
    // The process id keeps the databases of runs at the same time apart.
    QString database = QStringLiteral("tv_expressions_%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(login.openNewDatabase(conv, holder.messages, database));
    const QStringList tables{QStringLiteral("Employees"), QStringLiteral("Customers"), QStringLiteral("Orders"),
                             QStringLiteral("Order Details"), QStringLiteral("Shippers")};
    // Stops at the first failure, since the views below would have no table to read.
    for (const QString &table : tables)
        ASSERT_FALSE(conv.convertTable(table, VbTrue, VbTrue, VbFalse).failed()) << table.toStdString();

    Connection &source = *conv.SourceDB();
    Connection &destination = *conv.DestinationDB();
    const SqlDialect &dialect = conv.dialect();
    DesignCatalogue design;
    // The translator looks up types through the source connection and the catalogue, which are
    // both declared before it and so outlive it.
    const AccessQueryTranslator translator(dialect, columnTypes(source, design));
    // Returns the query that reads the view, ready for rows(). Failures are recorded with EXPECT
    // and ADD_FAILURE because a function that returns a value can't use the fatal ASSERT forms. A
    // refusal is compared as text so that its reason shows in the failure.
    const auto createView = [&](const char *name, const char *accessSql) {
        const ViewTranslation view = translator.translate(QString::fromUtf8(accessSql));
        EXPECT_EQ(view.refusal.toStdString(), "") << name;
        QString statement = QStringLiteral("CREATE VIEW ") + dialect.destinationIdentifier(QLatin1String(name))
                + QStringLiteral(" AS ") + view.select;
        try {
            destination.execute(statement);
        } catch (const DbError &error) {
            ADD_FAILURE() << error.description().toStdString() << "\n" << statement.toStdString();
        }
        return QStringLiteral("SELECT * FROM ") + dialect.destinationIdentifier(QLatin1String(name));
    };

    // Employees: texts, Null in &, Nz and IIf, date parts.
    const QString people = createView("People", peopleQuery);
    QStringList expectedPeople;
    for (const QMap<QString, QVariant> &row : sourceRows(source, QStringLiteral("Employees"))) {
        const QString first = row.value(QStringLiteral("FirstName")).toString();
        // Left and Len carry over directly, but Mid counts from 1 and QString::mid from 0, so
        // Mid(text, 2, 3) is mid(1, 3).
        const QString last = row.value(QStringLiteral("LastName")).toString();
        // Kept as a variant, because toString would make a Null region an empty text, and each of
        // the three columns built on it treats Null in its own way.
        const QVariant region = row.value(QStringLiteral("Region"));
        const QDateTime birth = row.value(QStringLiteral("BirthDate")).toDateTime();
        // DateDiff with yyyy counts changes of the year, not full years: from 31 December 1992 to
        // 1 January 1993 is 1. That is why subtracting the two years is enough.
        const QDateTime hire = row.value(QStringLiteral("HireDate")).toDateTime();
        // The values stand in the order of the query's columns. Null & Null stays Null, while a
        // text joined to a number takes the number's digits. Qt numbers the days from Monday as 1
        // to Sunday as 7, which is what Weekday gives with 2 as its second argument. For the
        // default that starts on Sunday, % 7 + 1 turns Sunday's 7 into 1, Monday's 1 into 2 and
        // Saturday's 6 into 7.
        expectedPeople << QStringList{row.value(QStringLiteral("EmployeeID")).toString(),
                                      first + u' ' + last,
                                      region.isNull() ? QStringLiteral("Null") : region.toString() + region.toString(),
                                      u'#' + row.value(QStringLiteral("EmployeeID")).toString(),
                                      first.left(3),
                                      QString::number(last.size()),
                                      last.mid(1, 3),
                                      region.isNull() ? QStringLiteral("abroad") : region.toString(),
                                      region.isNull() ? QStringLiteral("-") : region.toString(),
                                      QString::number(birth.date().year()),
                                      QString::number(hire.date().year() - birth.date().year()),
                                      hire.addMonths(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                      // Sunday first, then Monday first.
                                      QString::number(birth.date().dayOfWeek() % 7 + 1),
                                      QString::number(hire.date().dayOfWeek())}
                                  .join(u'|');
    }
    expectedPeople.sort();
    // The twelfth of the fourteen columns, MonthAfterHire, is the one date; the others compare as
    // plain text.
    EXPECT_EQ(rows(destination, people, "ssssssssssstss"), expectedPeople);
    // Two empty lists would be equal too, so the count shows that there were rows to compare.
    EXPECT_EQ(expectedPeople.size(), 9);

    // Customers: UCase maps each letter (Ö, É) as Access does, InStr finds
    // "e" as "E". PostgreSQL's upper() follows the database's character
    // type, so the query is refused there.
    const ViewTranslation companies = translator.translate(QString::fromUtf8(companiesQuery));
    // The refusal has to name the function that caused it; no view is created on this branch.
    if (server.kind == DestinationKind::PostgreSql) {
        EXPECT_NE(companies.refusal.indexOf(QLatin1String("UCASE")), -1) << companies.refusal.toStdString();
    } else {
        QStringList expectedCompanies;
        for (const QMap<QString, QVariant> &row : sourceRows(source, QStringLiteral("Customers"))) {
            QString shouted = row.value(QStringLiteral("CompanyName")).toString();
            // Letter by letter, since QString::toUpper may change the length: it turns ß into SS,
            // while QChar::toUpper leaves it as it is.
            for (QChar &c : shouted)
                c = c.toUpper();
            // indexOf counts from 0 and gives -1 for no match, so adding 1 yields InStr's result:
            // 1 for a match at the first letter and 0 for none.
            expectedCompanies << QStringList{row.value(QStringLiteral("CustomerID")).toString(), shouted,
                                             QString::number(row.value(QStringLiteral("CompanyName")).toString().indexOf(
                                                                     u'e', 0, Qt::CaseInsensitive)
                                                             + 1)}
                                         .join(u'|');
        }
        expectedCompanies.sort();
        EXPECT_EQ(rows(destination, createView("Companies", companiesQuery), "sss"), expectedCompanies);
        // Makes sure the data really holds a letter beyond ASCII, without which the comparison
        // above would say nothing about such letters.
        EXPECT_TRUE(expectedCompanies.join(u' ').contains(QStringLiteral("KÖNIGLICH")));
    }

    // Orders: exact Currency arithmetic, division as doubles and CCur's
    // rounding of it, \ and Mod, days between dates (Null where not shipped).
    const QString freight = createView("Freight", freightQuery);
    QStringList expectedFreight;
    for (const QMap<QString, QVariant> &row : sourceRows(source, QStringLiteral("Orders"))) {
        // In ten-thousandths despite the name: a freight of 32.38 is 323800 here.
        const qint64 cents = tenThousandths(row.value(QStringLiteral("Freight")).toString());
        const qint64 employee = row.value(QStringLiteral("EmployeeID")).toLongLong();
        // The query's WHERE turned round. A freight of 50 gives 500000 * 2 = 1000000, which isn't
        // above 100 * 10000, so the row is skipped; 50.01 gives 1000200 and passes this half.
        if (cents * 2 <= 100 * 10000 || !(row.value(QStringLiteral("ShipRegion")).isNull() || employee > 2))
            continue;
        // Made a double first and then divided by 3, in the order of the query. A single division
        // by 30000 could round differently in the last bit, and the 17 digits compared would show
        // it.
        const double third = double(cents) / 10000.0 / 3.0;
        // The time of day is dropped, because DateDiff with d counts changes of date and not spans
        // of 24 hours.
        const QDate ordered = row.value(QStringLiteral("OrderDate")).toDate();
        const QVariant shipped = row.value(QStringLiteral("ShippedDate"));
        expectedFreight << QStringList{row.value(QStringLiteral("OrderID")).toString(),
                                       currencyText(cents * 2),
                                       QString::number(third, 'g', 17),
                                       currencyText(qint64(std::nearbyint(third * 10000.0))),
                                       QString::number(employee / 2),
                                       QString::number(employee % 3),
                                       shipped.isNull() ? QStringLiteral("Null")
                                                        : QString::number(ordered.daysTo(shipped.toDate())),
                                       QString::number((ordered.month() + 2) / 3)}
                                   .join(u'|');
    }
    expectedFreight.sort();
    // The letters follow freightQuery's columns: the doubled and the rounded freight are Currency,
    // and the plain third between them is a double.
    EXPECT_EQ(rows(destination, freight, "scdcssss"), expectedFreight);
    EXPECT_GT(expectedFreight.size(), 100);

    // Orders with their customer's and their shipper's names, each column
    // under the name Access gives it.
    const QString shipments = createView("Shipments", shipmentsQuery);
    // Names by id, which stand in for the view's two joins. The ids are kept as text so that both
    // sides of a lookup have the same form.
    QMap<QString, QString> customerNames, shipperNames;
    for (const QMap<QString, QVariant> &row : sourceRows(source, QStringLiteral("Customers")))
        customerNames.insert(row.value(QStringLiteral("CustomerID")).toString(), row.value(QStringLiteral("CompanyName")).toString());
    for (const QMap<QString, QVariant> &row : sourceRows(source, QStringLiteral("Shippers")))
        shipperNames.insert(row.value(QStringLiteral("ShipperID")).toString(), row.value(QStringLiteral("CompanyName")).toString());
    QStringList expectedShipments;
    for (const QMap<QString, QVariant> &row : sourceRows(source, QStringLiteral("Orders"))) {
        const QString customer = row.value(QStringLiteral("CustomerID")).toString();
        const QString shipper = row.value(QStringLiteral("ShipVia")).toString();
        // Both joins are inner joins, so an order without a known customer or shipper has no row.
        // A Null id becomes an empty text, which isn't found unless a table has such an id.
        if (customerNames.contains(customer) && shipperNames.contains(shipper))
            expectedShipments << QStringList{row.value(QStringLiteral("OrderID")).toString(), customerNames.value(customer),
                                             shipperNames.value(shipper), row.value(QStringLiteral("ShipName")).toString()}
                                         .join(u'|');
    }
    expectedShipments.sort();
    EXPECT_EQ(rows(destination, shipments, "ssss"), expectedShipments);
    EXPECT_GT(expectedShipments.size(), 800);
    {
        // Opened a second time for the column names, which rows() doesn't return. The two columns
        // of one name carry their table in front, and the same lower-case names are expected on
        // both servers.
        Recordset set;
        set.open(shipments, destination);
        QStringList names;
        for (int i = 0; i < set.fields().count(); ++i)
            names << set.fields().item(i).name();
        set.close();
        // The extra parentheses keep the preprocessor from splitting the braced list at its
        // commas.
        EXPECT_EQ(names, (QStringList{"orderid", "customers.companyname", "shippers.companyname", "shipname"}));
    }

    // Order Details: sums of exact products, kept by a HAVING on them.
    const QString gross = createView("Gross", grossQuery);
    // For each order, the sum in ten-thousandths and the number of its lines. Whole numbers keep
    // the sum exact, whatever the order of the rows.
    QMap<qint64, std::pair<qint64, int>> sums;
    for (const QMap<QString, QVariant> &row : sourceRows(source, QStringLiteral("Order Details"))) {
        // A missing key is added as a pair of zeros, and the reference lets the entry be updated
        // in place. A price of 14 with a quantity of 12 adds 140000 * 12 = 1680000, which is
        // 168.0000.
        auto &sum = sums[row.value(QStringLiteral("OrderID")).toLongLong()];
        sum.first += tenThousandths(row.value(QStringLiteral("UnitPrice")).toString())
                * row.value(QStringLiteral("Quantity")).toLongLong();
        ++sum.second;
    }
    QStringList expectedGross;
    // The HAVING in ten-thousandths: 1000 is 10000000 here, and a sum equal to it is left out as
    // in the query.
    for (auto sum = sums.cbegin(); sum != sums.cend(); ++sum)
        if (sum.value().first > 1000 * 10000)
            expectedGross << QStringLiteral("%1|%2|%3").arg(sum.key()).arg(currencyText(sum.value().first)).arg(sum.value().second);
    expectedGross.sort();
    EXPECT_EQ(rows(destination, gross, "scs"), expectedGross);
    EXPECT_GT(expectedGross.size(), 100);

    // Also runs after failed EXPECTs, which don't end the test; a failed ASSERT returns before it.
    login.dropDatabase(conv, database);
}

// The same views after a SQL Server script of the tables they read, which
// the strict checker takes with every column's type known.
TEST(QueryExpressionViewsScript, passesTheStrictSqlServerChecker)
{
    const FixtureFile fixture = Fixtures::file("nwind.mdb");
    READBACK_REQUIRE(QFileInfo::exists(fixture.path), "nwind.mdb is not in " + Fixtures::folder().toStdString());
    CollectingHolder holder;
    Converter conv(holder, holder);
    conv.setDestinationKind(DestinationKind::SqlServer);
    // The listener is what fills holder.reported, the script that is checked at the end. No
    // destination is opened in this test.
    conv.setEventListener(&holder);
    QString sourcePath = fixture.path, sourcePassword;
    ASSERT_TRUE(isTrue(conv.OpenSourceDB(sourcePath, sourcePassword)));
    for (const QString &table : {QStringLiteral("Employees"), QStringLiteral("Customers"), QStringLiteral("Orders"),
                                 QStringLiteral("Order Details"), QStringLiteral("Shippers")})
        ASSERT_FALSE(conv.convertTable(table, VbFalse, VbTrue, VbTrue).failed()) << table.toStdString();
    // Declared before the translator, which goes on using it through the function from
    // columnTypes.
    DesignCatalogue design;
    const AccessQueryTranslator translator(conv.dialect(), columnTypes(*conv.SourceDB(), design));
    const std::pair<const char *, const char *> views[] = {
            {"People", peopleQuery}, {"Companies", companiesQuery}, {"Freight", freightQuery}, {"Gross", grossQuery},
            {"Shipments", shipmentsQuery}};
    for (const auto &[name, query] : views) {
        const ViewTranslation view = translator.translate(QString::fromUtf8(query));
        EXPECT_EQ(view.refusal.toStdString(), "") << name;
        // SQL Server wants CREATE VIEW as the first statement of its batch, so each view is
        // preceded by GO on a line of its own. The views are appended after the statements of the
        // tables they read.
        holder.reported << QStringLiteral("GO\r\nCREATE VIEW ") + conv.dialect().destinationIdentifier(QLatin1String(name))
                        + QStringLiteral(" AS ") + view.select;
    }
    // The script is checked once and as a whole, so that the views are seen together with the
    // tables that give their columns types.
    EXPECT_TRUE(ReadBack::passesStrictSqlServerCheck(holder.reported));
}

// Each entry holds the name, the destination kind and the prefix that ServerLogin is made with.
// MariaDB runs under the MySql kind, and so takes the branch in which the Companies view is
// created.
const TestServer servers[] = {{"MariaDb", DestinationKind::MySql, "TABVAULT_TEST_MYSQL"},
                              {"PostgreSql", DestinationKind::PostgreSql, "TABVAULT_TEST_PG"}};

INSTANTIATE_TEST_SUITE_P(Servers, QueryExpressionViews, testing::ValuesIn(servers), TestServer::nameOf);

} // namespace
