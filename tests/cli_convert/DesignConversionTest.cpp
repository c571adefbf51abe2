// The design of nwind.mdb through `tabvault convert`: what mdb-schema, an
// independent reader, shows of it (AutoNumbers, NOT NULL fields,
// relationships) arrives on the test run's MariaDB and behaves there (the
// next key follows the largest, a row breaking a key or a rule is refused, a
// default fills a left-out value); the SQL Server script carries the same and
// passes the strict checker; --no-design gives the tables alone; a run of
// some tables names the relationships to the others.
#include "MariaDbClient.h"
#include "ServerVariables.h"
#include "TabvaultProcess.h"
#include "tsqlcheck/TsqlCheck.h"

#include "RequiredInCi.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// QString has no stream operator for std::ostream, so messages and comparisons in these tests pass
// through std::string, which GoogleTest can print.
std::string text(const QString &s)
{
    return s.toStdString();
}

// A set as one sorted line, so that a difference reads as text.
std::string text(const QSet<QString> &set)
{
    // QSet iterates in no fixed order, so the items are sorted before joining; two equal sets then
    // give the same line. The set {"b", "a"} becomes "a | b".
    QStringList items(set.begin(), set.end());
    items.sort();
    return items.join(QStringLiteral(" | ")).toStdString();
}

// Reads a whole file as UTF-8. It is opened without QIODevice::Text, so the "\r\n" line ends stay
// as written, and the patterns in the tests that spell out "\r\n" depend on that. A file that
// cannot be opened gives an empty string, the same as an empty file.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What mdb-schema makes of the design, as "table.column" (lower case) and
// "table.column>table.column rules" for the foreign keys.
struct ReferenceDesign
{
    // Columns whose mdb-schema line says auto_increment. A column can stand both here and in
    // notNull, since the two words are looked for separately.
    QSet<QString> counters;
    QSet<QString> notNull;
    // The rules part is two characters, "u" or "-" for cascading updates and then "d" or "-" for
    // cascading deletes. The relationship of orders to customers, which cascades updates but not
    // deletes, reads "orders.customerid>customers.customerid u-".
    QSet<QString> foreignKeys;
};

// Reads the schema text line by line: a CREATE TABLE line sets the current table, the indented
// column lines after it belong to that table, and a foreign key line carries both of its table
// names itself. If mdb-schema cannot be started the output is empty and so are the three sets, so
// a caller has to check their sizes before drawing anything from them.
ReferenceDesign referenceDesign(const QString &file)
{
    QProcess process;
    // The mysql dialect is part of the parsing: the backticks around names and the word
    // auto_increment, which the code below looks for, come from it.
    process.start(QStringLiteral("mdb-schema"), {file, QStringLiteral("mysql")});
    process.waitForFinished(60000);
    const QString schema = QString::fromUtf8(process.readAllStandardOutput());
    ReferenceDesign design;
    QString table;
    static const QRegularExpression create(QStringLiteral("^CREATE TABLE `([^`]+)`"));
    static const QRegularExpression column(QStringLiteral("^\\s+`([^`]+)`\\s+(.*)$"));
    // The five captures are table, column, referenced table, referenced column and the text up to
    // the last semicolon, where the cascade rules stand. Each pair of parentheses accepts one
    // backticked name, so a key over two columns would not match and would be missing from the
    // set.
    static const QRegularExpression key(QStringLiteral(
            "^ALTER TABLE `([^`]+)` ADD CONSTRAINT .* FOREIGN KEY \\(`([^`]+)`\\) REFERENCES `([^`]+)`\\(`([^`]+)`\\)(.*);"));
    for (const QString &line : schema.split(QLatin1Char('\n'))) {
        // Names are lowered here and in the branches below because the tests compare them with
        // rows from the server that are lowered as well.
        if (const auto m = create.match(line); m.hasMatch()) {
            table = m.captured(1).toLower();
        } else if (const auto m = key.match(line); m.hasMatch()) {
            const QString rules = m.captured(5).trimmed();
            // The multi-argument arg() replaces the markers in one pass, so a percent sign inside
            // a table or column name is not taken for a further marker. A rule text without "ON
            // UPDATE CASCADE" gives "-", whatever else it says.
            design.foreignKeys.insert(QStringLiteral("%1.%2>%3.%4 %5")
                                              .arg(m.captured(1).toLower(), m.captured(2).toLower(),
                                                   m.captured(3).toLower(), m.captured(4).toLower(),
                                                   rules.contains(QLatin1String("ON UPDATE CASCADE")) ? "u" : "-")
                                      + (rules.contains(QLatin1String("ON DELETE CASCADE")) ? "d" : "-"));
        } else if (const auto m = column.match(line); m.hasMatch() && !table.isEmpty()) {
            // The table is the one last seen in a CREATE TABLE line. The isEmpty() test in the
            // condition drops a line that looks like a column but comes before the first table.
            const QString name = table + QLatin1Char('.') + m.captured(1).toLower();
            const QString rest = m.captured(2);
            if (rest.contains(QLatin1String("auto_increment")))
                design.counters.insert(name);
            if (rest.contains(QLatin1String("NOT NULL"), Qt::CaseInsensitive))
                design.notNull.insert(name);
        }
    }
    return design;
}

// A table's rows as mdb-export, an independent reader, gives them: the values
// of the named columns joined by tabs, Null as empty.
QStringList exported(const QString &file, const QString &table, const QStringList &columns)
{
    // The unit separator 0x1f stands between fields and the record separator 0x1e between rows,
    // and -Q turns quoting off. Commas, quotes and line breaks inside a value therefore stay part
    // of it, and a plain split is enough to take the output apart.
    QProcess process;
    process.start(QStringLiteral("mdb-export"), {QStringLiteral("-Q"), QStringLiteral("-d"), QStringLiteral("\x1f"),
                                                  QStringLiteral("-R"), QStringLiteral("\x1e"), file, table});
    process.waitForFinished(60000);
    // The first record is the header with the column names; the data rows follow it.
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QChar(0x1e), Qt::SkipEmptyParts);
    // No output at all, for instance when mdb-export could not be started, gives an empty list
    // rather than an index into nothing.
    if (lines.isEmpty())
        return {};
    // The wanted columns are found by their header name, so callers get them in the order they ask
    // for and not in the table's order. The name must match in case: for one that is not in the
    // header indexOf() gives -1, and value(-1) yields an empty string instead of a failure.
    const QStringList header = lines.first().split(QChar(0x1f));
    QStringList rows;
    for (const QString &line : lines.mid(1)) {
        const QStringList values = line.split(QChar(0x1f));
        QStringList picked;
        for (const QString &column : columns)
            picked.append(values.value(header.indexOf(column)));
        // The tab is what the server's rows are joined with too, so rows from both sides can be
        // compared as strings. Callers take single fields out again with section().
        rows.append(picked.join(QLatin1Char('\t')));
    }
    return rows;
}

// GoogleTest builds a new fixture object for each test, so each test has its own folder and no
// script of one test can be read by another. SetUp finds the database, dump() writes a script into
// the folder, and the test reads it back with readText().
class DesignConversion : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use the
        // folder without checking it again.
        ASSERT_TRUE(folder.isValid());
        file = TabvaultProcess::fixture(QStringLiteral("nwind.mdb"));
        if (!QFile::exists(file)) {
            TABVAULT_SKIP_UNLESS_CI() << "nwind.mdb is missing from " << text(TabvaultProcess::fixturesDir());
        }
    }

    // Runs a conversion to a script file. The name is relative to the fixture's folder, and a test
    // finds the script at folder.filePath(name) with the same name. The options go after the fixed
    // arguments; without --dialect the tests expect SQL Server syntax.
    TabvaultResult dump(const QStringList &options, const QString &name)
    {
        return TabvaultProcess::run(QStringList{QStringLiteral("convert"), file, QStringLiteral("--dump"),
                                                folder.filePath(name)}
                                    + options);
    }

    // QTemporaryDir deletes the folder with its contents when the fixture object goes, so a script
    // has to be read before the test ends.
    QTemporaryDir folder;
    QString file;
};

// Converts into a new database and then looks at it from three sides: what the log says, what
// information_schema holds against what mdb-schema reads in the source, and how the tables react
// to inserts. The inserts come last because they change the tables.
TEST_F(DesignConversion, arrivesOnMariaDbAndBehavesThere)
{
    std::optional<MariaDbClient> server = MariaDbClient::fromEnvironment();
    REQUIRE_TEST_SERVER(server, text(MariaDbClient::skipReason()));
    const QProcessEnvironment environment = server->passwordEnvironment();
    const QString database = MariaDbClient::uniqueDatabase(QStringLiteral("nwind_design"));
    const TabvaultResult run = TabvaultProcess::run(
            {QStringLiteral("convert"), file, QStringLiteral("--server"), server->serverArgument(database)}, environment);
    ASSERT_EQ(run.exitCode, 0) << text(run.err) << text(run.out);
    // The pattern takes in the "] " that ends the log line's prefix and the closing line end, so
    // the message has to match from its first word to its last.
    EXPECT_TRUE(run.out.contains(QLatin1String("] Relationships: 7 of 7 created as foreign keys\r\n"))) << text(run.out);
    // The one rule MariaDB cannot check (it reads the clock) is named.
    EXPECT_TRUE(run.out.contains(QLatin1String("] Not carried over from 'Employees': validation rule of column "
                                               "'BirthDate', <Date() not converted")))
            << text(run.out);

    const ReferenceDesign reference = referenceDesign(file);
    // These sizes guard the comparisons below. With an empty reference the loop over the required
    // columns would run zero times and pass without having checked anything.
    ASSERT_EQ(reference.counters.size(), 7);
    ASSERT_EQ(reference.foreignKeys.size(), 7);
    // Runs a catalogue query and gives its rows as a lowered set, so neither the order of the rows
    // nor the case of names matters. The SQL must hold the marker %1 where the database name goes.
    // A failed query is reported here, so an empty result is not mistaken for an answer.
    const auto set = [&](const QString &sql) {
        QString error;
        const QStringList rows = server->query(sql.arg(database), &error);
        EXPECT_TRUE(error.isEmpty()) << text(error);
        QSet<QString> result;
        for (const QString &row : rows)
            result.insert(row.toLower());
        return result;
    };
    // The percent signs of the LIKE pattern survive arg(), which takes a percent sign for a marker
    // only when a digit follows it (apart from the localised %L form).
    EXPECT_EQ(text(set(QStringLiteral("SELECT CONCAT(table_name, '.', column_name) FROM information_schema.columns "
                                      "WHERE table_schema = '%1' AND extra LIKE '%auto_increment%'"))),
              text(reference.counters));
    const QSet<QString> notNull = set(QStringLiteral("SELECT CONCAT(table_name, '.', column_name) FROM "
                                                     "information_schema.columns WHERE table_schema = '%1' AND is_nullable = 'NO'"));
    // The check goes one way on purpose of the data: a column required in the source must be NOT
    // NULL here, but the server may have more such columns, as MariaDB makes the columns of a
    // primary key NOT NULL by itself.
    for (const QString &column : reference.notNull)
        EXPECT_TRUE(notNull.contains(column)) << text(column);
    // Builds the same text as referenceDesign() does: the lambda lowers "U" and "D", so an
    // updating key to customers comes out as "orders.customerid>customers.customerid u-". Primary
    // keys are in key_column_usage too, but they have no row in referential_constraints, and the
    // inner join leaves them out.
    EXPECT_EQ(text(set(QStringLiteral(
                      "SELECT CONCAT(k.table_name, '.', k.column_name, '>', k.referenced_table_name, '.', "
                      "k.referenced_column_name, ' ', IF(r.update_rule = 'CASCADE', 'U', '-'), "
                      "IF(r.delete_rule = 'CASCADE', 'D', '-')) FROM information_schema.key_column_usage k "
                      "JOIN information_schema.referential_constraints r ON r.constraint_schema = k.table_schema "
                      "AND r.constraint_name = k.constraint_name WHERE k.table_schema = '%1'"))),
              text(reference.foreignKeys));

    // Descriptions as comments; the counter's column keeps its own.
    EXPECT_EQ(server->query(QStringLiteral("SELECT table_comment FROM information_schema.tables WHERE table_schema = "
                                           "'%1' AND table_name = 'orders'").arg(database)),
              QStringList{"Customer name, order date, and freight charge for each order."});
    EXPECT_EQ(server->query(QStringLiteral("SELECT column_comment FROM information_schema.columns WHERE table_schema = "
                                           "'%1' AND table_name = 'orders' AND column_name = 'orderid'").arg(database)),
              QStringList{"Unique order number."});

    // The next key after the largest; a default fills what an insert leaves out.
    QString error;
    // Two forms of one name are in use from here on: db where the name stands as an identifier in
    // the SQL, and the bare database where it stands inside a string literal, as in the
    // information_schema queries.
    const QString db = MariaDbClient::identifier(database);
    // The insert names no shipperid, so the server has to choose it. The expected maximum of 4
    // means that the counter went on after the converted key 3.
    server->query(QStringLiteral("INSERT INTO %1.shippers (companyname) VALUES ('New')").arg(db), &error);
    ASSERT_TRUE(error.isEmpty()) << text(error);
    EXPECT_EQ(server->query(QStringLiteral("SELECT MAX(shipperid) FROM %1.shippers").arg(db)), QStringList{"4"});
    // Order 10248 and product 1 must both have been converted, or the foreign keys would refuse
    // the row. Quantity and discount are left out, and the row read back shows their defaults 1
    // and 0, joined by a tab.
    server->query(QStringLiteral("INSERT INTO %1.`order details` (orderid, productid) VALUES (10248, 1)").arg(db), &error);
    ASSERT_TRUE(error.isEmpty()) << text(error);
    EXPECT_EQ(server->query(QStringLiteral("SELECT quantity, discount FROM %1.`order details` "
                                           "WHERE orderid = 10248 AND productid = 1").arg(db)),
              QStringList{"1\t0"});
    // A row breaking a relationship, a rule or a required field is refused.
    const char *const refused[] = {
            "INSERT INTO %1.`order details` (orderid, productid) VALUES (1, 1)",
            "INSERT INTO %1.`order details` (orderid, productid, quantity) VALUES (10248, 2, 0)",
            "INSERT INTO %1.shippers (companyname) VALUES (NULL)",
    };
    // Each statement breaks one thing: there is no order 1, a quantity of 0 breaks the validation
    // rule, and the company name is required. The second statement takes product 2 because the
    // pair 10248 and 1 was inserted above, and a refusal for a repeated key would say nothing
    // about the rule.
    for (const char *sql : refused) {
        // The same error variable serves all the calls, so the check holds because it is read
        // directly after the statement it belongs to.
        server->query(QString::fromLatin1(sql).arg(db), &error);
        EXPECT_FALSE(error.isEmpty()) << sql;
    }
    server->query(QStringLiteral("DROP DATABASE %1").arg(db));
}

// Needs no server: the script is searched as text for the pieces of the design, and the checker
// then reads the whole file.
TEST_F(DesignConversion, sqlServerScriptCarriesItAndPassesTheChecker)
{
    const TabvaultResult run = dump({QStringLiteral("--dialect"), QStringLiteral("mssql")}, QStringLiteral("mssql.sql"));
    ASSERT_EQ(run.exitCode, 0) << text(run.err);
    const QString script = readText(folder.filePath(QStringLiteral("mssql.sql")));
    // The same seven counters that the MariaDB test takes from mdb-schema.
    EXPECT_EQ(script.count(QLatin1String(" int IDENTITY(1,1) NOT NULL ")), 7);
    // SQL Server refuses explicit values for an identity column unless IDENTITY_INSERT is on for
    // that table, and it then wants the columns listed in the INSERT. The pattern therefore asks
    // for the insert on the very next line and for an opening parenthesis after the table name.
    EXPECT_EQ(script.count(QRegularExpression(QStringLiteral("\r\nSET IDENTITY_INSERT \\S+ ON;\r\nInsert into \\S+ \\("))), 7);
    EXPECT_EQ(script.count(QLatin1String(" FOREIGN KEY (")), 7);
    // The table name has an "ä", which is two bytes in UTF-8. QLatin1String would read them as two
    // characters and find nothing, hence fromUtf8 here, while the plain ASCII patterns around it
    // can do without.
    EXPECT_TRUE(script.contains(QString::fromUtf8(
            "EXEC sp_addextendedproperty @name = N'MS_Description', @value = N'Unique order number.', "
            "@level0type = N'SCHEMA', @level0name = N'dbo', @level1type = N'TABLE', @level1name = N'umsätze', "
            "@level2type = N'COLUMN', @level2name = N'orderid';")));
    // The default that the MariaDB test sees at work when an insert leaves the quantity out.
    EXPECT_TRUE(script.contains(QLatin1String(" quantity smallint NOT NULL DEFAULT 1 ")));
    // The rule becomes a named CHECK. In the constraint's name the blank of "order details" is an
    // underscore, while the table itself keeps the blank and so needs its brackets.
    EXPECT_TRUE(script.contains(
            QLatin1String("ALTER TABLE [order details] ADD CONSTRAINT ck_order_details_discount CHECK (discount BETWEEN 0 AND 1);")));
    const TsqlCheckResult check = TsqlCheck::checkFile(folder.filePath(QStringLiteral("mssql.sql")));
    EXPECT_TRUE(check.passed()) << text(check.output);
}

// The select queries of nwind that translate become views, after the tables
// and keys, on the live server and in the SQL Server script; each other query
// is named with the reason and its SQL.
TEST_F(DesignConversion, selectQueriesBecomeViews)
{
    // The test goes through one database after another: a live run whose log and views are
    // checked, a second live run with the case of names kept, a full SQL Server script, and a
    // script of one table. The contents of the views are compared with rows computed here from
    // mdb-export, so the expected values do not come from the converter.
    std::optional<MariaDbClient> server = MariaDbClient::fromEnvironment();
    REQUIRE_TEST_SERVER(server, text(MariaDbClient::skipReason()));
    const QProcessEnvironment environment = server->passwordEnvironment();
    const QString database = MariaDbClient::uniqueDatabase(QStringLiteral("nwind_views"));
    const TabvaultResult run = TabvaultProcess::run(
            {QStringLiteral("convert"), file, QStringLiteral("--server"), server->serverArgument(database)}, environment);
    ASSERT_EQ(run.exitCode, 0) << text(run.err) << text(run.out);
    const char *const views[][2] = {{"Current Product List", "select"}, {"Ten Most Expensive Products", "select"},
                                    {"Products Above Average Price", "select"}, {"Catalog", "select"},
                                    {"Products by Category", "select"}, {"Orders Qry", "select"},
                                    {"Customers and Suppliers by City", "union"}, {"Alphabetical List of Products", "select"}};
    for (const auto &view : views)
        EXPECT_TRUE(run.out.contains(QStringLiteral("] Saved query '%1' (%2 query) created as a view\r\n")
                                             .arg(QLatin1String(view[0]), QLatin1String(view[1]))))
                << view[0];
    // The numbers below have to add up with this line: 8 views and 14 queries named with a reason
    // make the 22 saved queries.
    EXPECT_TRUE(run.out.contains(QLatin1String("] Saved queries: 8 of 22 created as views\r\n"))) << text(run.out);
    // The colon matters. A view that merely lost its ORDER BY is logged as "Not carried over from
    // saved query", without a colon after "over", and so stays out of this count.
    EXPECT_EQ(run.out.count(QLatin1String("] Not carried over: saved query '")), 14);
    EXPECT_EQ(run.out.count(QLatin1String("] SQL of saved query '")), 14);
    // A view reading a query that is no view is named with what it lacks.
    EXPECT_TRUE(run.out.contains(QLatin1String("] Not carried over: saved query 'Category Sales for 1995' (select "
                                               "query): it reads 'Product Sales for 1995', which this run did not "
                                               "create\r\n")));
    // Its [FirstName] is found in Employees, so every table gives a field and DISTINCTROW goes; its two
    // CompanyName columns take the names Access gives them; its extended price is Access's own arithmetic.
    EXPECT_TRUE(run.out.contains(QLatin1String("] Not carried over: saved query 'Invoices' (select query): not "
                                               "translated: its expression CCur([Order Details].[UnitPrice] * "
                                               "[Quantity] * (1 - [Discount]) / 100) * 100 uses the operator - on a "
                                               "Single, which Access computes in single precision\r\n")))
            << text(run.out);
    // Where the output leaves a table out, DISTINCTROW keeps each of its records once, which only a semi-join
    // does; over an outer join that is not shown to be the same, so the query is named.
    EXPECT_TRUE(run.out.contains(QLatin1String("] Not carried over: saved query 'Quarterly Orders' (select query): not "
                                               "translated: DISTINCTROW over a join whose output leaves out a table is "
                                               "not translated: it has an outer join\r\n")));
    // This query did become a view, so the message is about a part of it and not about the query.
    // "Ten Most Expensive Products" keeps its ORDER BY in the script checked further down, because
    // there the order decides which ten rows are taken.
    EXPECT_TRUE(run.out.contains(QLatin1String(
            "] Not carried over from saved query 'Customers and Suppliers by City': its ORDER BY, since a view keeps no "
            "order\r\n")));
    // Access computes 1 - [Discount] in single precision and rounds the
    // Currency product its own way: refused, not guessed.
    EXPECT_TRUE(run.out.contains(QLatin1String("] Not carried over: saved query 'Order Subtotals' (select query): not "
                                               "translated: its expression Sum(CCur([UnitPrice] * [Quantity] * (1 - "
                                               "[Discount]) / 100) * 100) uses the operator - on a Single, which Access "
                                               "computes in single precision\r\n")));
    EXPECT_TRUE(run.out.contains(QLatin1String(
            "] Not carried over from saved query 'Current Product List': its ORDER BY, since a view keeps no order\r\n")));

    QString error;
    const QString db = MariaDbClient::identifier(database);
    // Without --keep-case the views get lowered names. The list stands in parentheses because the
    // preprocessor would otherwise split it at its commas and hand the macro too many arguments.
    EXPECT_EQ(server->query(QStringLiteral("SELECT table_name FROM information_schema.views WHERE table_schema = '%1' "
                                           "ORDER BY table_name").arg(database), &error),
              (QStringList{"alphabetical list of products", "catalog", "current product list", "customers and suppliers by city", "orders qry",
                           "products above average price", "products by category", "ten most expensive products"}));
    EXPECT_TRUE(error.isEmpty()) << text(error);
    // The views give what the queries give in Access.
    EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM %1.`ten most expensive products`").arg(db)),
              QStringList{"10"});
    // The outer query sorts again, since the order of rows read from a view is not guaranteed even
    // when the view sorts inside. The name has an "ô", so the expected text is decoded from UTF-8.
    EXPECT_EQ(server->query(QStringLiteral("SELECT tenmostexpensiveproducts FROM %1.`ten most expensive products` "
                                           "ORDER BY unitprice DESC LIMIT 1").arg(db)),
              QStringList{QString::fromUtf8("Côte de Blaye")});
    // The view's filter is stated a second time as a condition on the table, and the two counts
    // must agree.
    EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM %1.`current product list`").arg(db)),
              server->query(QStringLiteral("SELECT COUNT(*) FROM %1.products WHERE discontinued = 0").arg(db)));
    // Counts the rows that should not be in the view, those at or below the average; arg() fills
    // both places of %1 with the same database.
    EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM %1.`products above average price` WHERE unitprice <= "
                                           "(SELECT AVG(unitprice) FROM %1.products)").arg(db)),
              QStringList{"0"});
    // An empty view would pass the check above, so this one asks for at least one row.
    EXPECT_NE(server->query(QStringLiteral("SELECT COUNT(*) FROM %1.`products above average price`").arg(db)),
              QStringList{"0"});
    // The union leaves out rows equal in every column, as Access's UNION does.
    const QStringList place{QStringLiteral("City"), QStringLiteral("CompanyName"), QStringLiteral("ContactName")};
    // The rows the union should give, worked out from the two tables. The table's name is added as
    // the last field, where the view has its relationship column, so a customer and a supplier
    // with the same city, company and contact remain two rows, while equal rows within one table
    // fall together in the set.
    QSet<QString> expected;
    for (const char *table : {"Customers", "Suppliers"})
        for (const QString &row : exported(file, QLatin1String(table), place))
            expected.insert(row + QLatin1Char('\t') + QLatin1String(table));
    // COALESCE turns Null into an empty string, which is how exported() gives it, and the columns
    // come in the order of the list above with the relationship last.
    const QStringList byCity = server->query(QStringLiteral("SELECT COALESCE(city, ''), companyname, "
                                                            "COALESCE(contactname, ''), relationship FROM "
                                                            "%1.`customers and suppliers by city`").arg(db));
    // The sizes are compared as well as the sets, because turning the rows into a set hides
    // repetitions: a view that kept duplicates would pass the next line but fail here.
    EXPECT_EQ(byCity.size(), expected.size());
    EXPECT_EQ(text(QSet<QString>(byCity.begin(), byCity.end())), text(expected));
    // DISTINCTROW over a join whose every table gives a field keeps every row of the join.
    QSet<QString> customers;
    for (const QString &id : exported(file, QStringLiteral("Customers"), {QStringLiteral("CustomerID")}))
        customers.insert(id);
    // The inner join done by hand: an order counts when its customer is in the Customers table, so
    // one without a customer or with an unknown one is left out. The first field of the exported
    // row is the order, the second the customer.
    QStringList ordersOfCustomers;
    for (const QString &row : exported(file, QStringLiteral("Orders"), {QStringLiteral("OrderID"), QStringLiteral("CustomerID")}))
        if (customers.contains(row.section(QLatin1Char('\t'), 1)))
            ordersOfCustomers.append(row.section(QLatin1Char('\t'), 0, 0));
    // Both sides are sorted as strings, which is not the numerical order but the same for both.
    // They stay lists, so an order given twice would show as a difference.
    ordersOfCustomers.sort();
    QStringList ordersQry = server->query(QStringLiteral("SELECT orderid FROM %1.`orders qry`").arg(db));
    ordersQry.sort();
    EXPECT_EQ(ordersQry, ordersOfCustomers);
    // Products.* beside a column of Categories: every column of Products, in its order, then the category.
    EXPECT_EQ(server->query(QStringLiteral("SELECT GROUP_CONCAT(column_name ORDER BY ordinal_position) FROM "
                                           "information_schema.columns WHERE table_schema = '%1' AND table_name = "
                                           "'alphabetical list of products'").arg(database)),
              QStringList{"productid,productname,supplierid,categoryid,quantityperunit,unitprice,unitsinstock,"
                          "unitsonorder,reorderlevel,discontinued,categoryname"});
    // The same kind of join for "Alphabetical List of Products": the identifiers of the categories
    // first, then the products that refer to one of them.
    QSet<QString> categories;
    for (const QString &id : exported(file, QStringLiteral("Categories"), {QStringLiteral("CategoryID")}))
        categories.insert(id);
    QStringList current;
    // A product belongs in the view when its category exists and its Discontinued field is "0",
    // the way mdb-export writes False here. section(tab, 1, 1) takes the second field alone,
    // whereas section(tab, 1) would run on to the end of the row.
    for (const QString &row : exported(file, QStringLiteral("Products"),
                                       {QStringLiteral("ProductID"), QStringLiteral("CategoryID"), QStringLiteral("Discontinued")}))
        if (categories.contains(row.section(QLatin1Char('\t'), 1, 1)) && row.section(QLatin1Char('\t'), 2, 2) == QLatin1String("0"))
            current.append(row.section(QLatin1Char('\t'), 0, 0));
    current.sort();
    QStringList alphabetical = server->query(QStringLiteral("SELECT productid FROM %1.`alphabetical list of products`").arg(db));
    alphabetical.sort();
    // Compares the identifiers themselves and not just their number, so a wrong product in place
    // of a right one is noticed.
    EXPECT_EQ(alphabetical, current);

    // With the names' case kept, the views name the tables as they were created.
    const QString kept = MariaDbClient::uniqueDatabase(QStringLiteral("nwind_views_case"));
    // A separate database, so that the views with lowered names from the first run cannot answer
    // for these.
    const TabvaultResult keptRun = TabvaultProcess::run({QStringLiteral("convert"), file, QStringLiteral("--keep-case"),
                                                         QStringLiteral("--server"), server->serverArgument(kept)},
                                                        environment);
    ASSERT_EQ(keptRun.exitCode, 0) << text(keptRun.err) << text(keptRun.out);
    EXPECT_TRUE(keptRun.out.contains(QLatin1String("] Saved queries: 8 of 22 created as views\r\n"))) << text(keptRun.out);
    // Reading the view is the real check: on a server that tells the case of table names apart, a
    // view that referred to "products" instead of "Products" could not be read.
    EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM %1.`Ten Most Expensive Products`")
                                    .arg(MariaDbClient::identifier(kept))),
              QStringList{"10"});

    // The same views in the SQL Server script, each alone in its batch.
    const TabvaultResult dumped = dump({}, QStringLiteral("views.sql"));
    ASSERT_EQ(dumped.exitCode, 0) << text(dumped.err);
    const QString script = readText(folder.filePath(QStringLiteral("views.sql")));
    // SQL Server wants CREATE VIEW to be the first statement of its batch, and GO on a line of its
    // own ends the batch before. Counting the two together shows that this holds for the 8 views.
    EXPECT_EQ(script.count(QLatin1String("\r\nGO\r\nCREATE VIEW ")), 8);
    // SQL Server refuses an ORDER BY in a view unless something like TOP goes with it, so here the
    // sorting and TOP 10 have to arrive together.
    EXPECT_TRUE(script.contains(QLatin1String(
            "GO\r\nCREATE VIEW [ten most expensive products] AS SELECT TOP 10 [products].[productname] AS "
            "[tenmostexpensiveproducts], [products].[unitprice] FROM [products] ORDER BY [products].[unitprice] "
            "DESC;\r\n")));
    // After every foreign key.
    EXPECT_GT(script.indexOf(QLatin1String("CREATE VIEW ")), script.lastIndexOf(QLatin1String(" FOREIGN KEY (")));
    // The text searches above look at chosen places; the checker reads the script as a whole.
    const TsqlCheckResult check = TsqlCheck::checkFile(folder.filePath(QStringLiteral("views.sql")));
    EXPECT_TRUE(check.passed()) << text(check.output);

    // A run without the tables a view reads creates none.
    const TabvaultResult some = dump({QStringLiteral("--tables"), QStringLiteral("Orders")}, QStringLiteral("o.sql"));
    ASSERT_EQ(some.exitCode, 0) << text(some.err);
    EXPECT_FALSE(readText(folder.filePath(QStringLiteral("o.sql"))).contains(QLatin1String("CREATE VIEW")));
    // The reason names the table that is absent from the run, so a reader of the log can see what
    // to add to --tables.
    EXPECT_TRUE(some.out.contains(QLatin1String("] Not carried over: saved query 'Ten Most Expensive Products' "
                                                "(select query): it reads 'Products', which this run did not create\r\n")))
            << text(some.out);
}

// A second run into the database of a first one finds the views it made:
// they are dropped before the tables (PostgreSQL drops no table a view
// reads) and made again; with the tables kept, so are the views, and the
// log says so. The MySQL script loads twice over for the same reason.
TEST_F(DesignConversion, aSecondRunRemakesOrKeepsTheViews)
{
    // The same steps on both servers: two full runs into one database, a third that keeps what is
    // there, and a query through the server's own client. SCOPED_TRACE adds the server and the
    // round to a failure message, as the lines themselves are shared.
    for (const char *kind : {"mysql", "postgresql"}) {
        SCOPED_TRACE(kind);
        const bool postgreSql = QLatin1String(kind) == QLatin1String("postgresql");
        const ServerVariables destination(kind);
        REQUIRE_TEST_SERVER(destination.isSet(), destination.missing());
        const QString database = MariaDbClient::uniqueDatabase(QStringLiteral("rerun_views"));
        const QProcessEnvironment environment = destination.passwordEnvironment();
        const QString server = destination.serverArgument(database);
        // Round 1 finds nothing of its own in the database, round 2 finds the tables and views of
        // round 1. The same expectations apply to both, so a leftover view may neither block the
        // second run nor change its count.
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            const TabvaultResult run = TabvaultProcess::run(
                    {QStringLiteral("convert"), file, QStringLiteral("--server"), server}, environment);
            EXPECT_EQ(run.exitCode, 0) << text(run.err) << text(run.out);
            // A statement that went wrong would leave its trace in the log, so the words are
            // looked for besides the exit code.
            EXPECT_FALSE(run.out.contains(QLatin1String("failed"))) << text(run.out);
            EXPECT_FALSE(run.out.contains(QLatin1String("refused"))) << text(run.out);
            EXPECT_TRUE(run.out.contains(QLatin1String("] Saved queries: 8 of 22 created as views\r\n"))) << text(run.out);
        }
        // The third run meets 22 queries again: 14 cannot be converted as before and the other 8
        // are there already, which gives 0 created and 8 kept.
        const TabvaultResult kept = TabvaultProcess::run(
                {QStringLiteral("convert"), file, QStringLiteral("--keep-tables"), QStringLiteral("--structure-only"),
                 QStringLiteral("--server"), server},
                environment);
        EXPECT_EQ(kept.exitCode, 0) << text(kept.err) << text(kept.out);
        EXPECT_TRUE(kept.out.contains(QLatin1String(
                "] Saved query 'Orders Qry' (select query): the destination's 'orders qry' is there already and was "
                "kept\r\n")))
                << text(kept.out);
        EXPECT_TRUE(kept.out.contains(QLatin1String("] Saved queries: 0 of 22 created as views, 8 kept as they were\r\n")))
                << text(kept.out);
        // The views still read the tables: what Access gives for them.
        QProcess reader;
        // Starts from the system's environment so that the client program can still be found
        // through PATH. The password goes in as the variable the client reads by itself,
        // PGPASSWORD for psql and MYSQL_PWD for mariadb, and so stays off the command line.
        QProcessEnvironment readerEnvironment = QProcessEnvironment::systemEnvironment();
        readerEnvironment.insert(postgreSql ? QStringLiteral("PGPASSWORD") : QStringLiteral("MYSQL_PWD"), destination.password);
        reader.setProcessEnvironment(readerEnvironment);
        // The view's name has a blank and must be quoted: PostgreSQL takes double quotes, MariaDB
        // backticks.
        const QString count = QStringLiteral("SELECT COUNT(*) FROM %1").arg(postgreSql ? QStringLiteral("\"orders qry\"")
                                                                                     : QStringLiteral("`orders qry`"));
        // The options make both clients print the bare number, -At for psql and -N for mariadb,
        // which drops the column heading. The port is -p for psql but -P for mariadb, whose small
        // -p stands for the password.
        if (postgreSql)
            reader.start(QStringLiteral("psql"), {QStringLiteral("-h"), destination.host, QStringLiteral("-p"), destination.port,
                                                  QStringLiteral("-U"), destination.user, QStringLiteral("-d"), database,
                                                  QStringLiteral("-At"), QStringLiteral("-c"), count});
        else
            reader.start(QStringLiteral("mariadb"), {QStringLiteral("-h"), destination.host, QStringLiteral("-P"), destination.port,
                                                     QStringLiteral("-u"), destination.user, QStringLiteral("-N"),
                                                     QStringLiteral("-e"), count, database});
        ASSERT_TRUE(reader.waitForFinished(60000));
        // 830 rows after the third run also show that --keep-tables with --structure-only left the
        // data of the second run in place.
        EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), QStringLiteral("830"))
                << text(QString::fromUtf8(reader.readAllStandardError()));
    }

    // The MySQL script drops the views before its tables, so that it loads into what it loaded before.
    std::optional<MariaDbClient> server = MariaDbClient::fromEnvironment();
    REQUIRE_TEST_SERVER(server, text(MariaDbClient::skipReason()));
    const TabvaultResult dumped = dump({QStringLiteral("--dialect"), QStringLiteral("mysql")}, QStringLiteral("again.sql"));
    ASSERT_EQ(dumped.exitCode, 0) << text(dumped.err);
    const QString script = readText(folder.filePath(QStringLiteral("again.sql")));
    // This count has to come before the comparison of positions: in a script without such a line
    // lastIndexOf() gives -1, which is less than the position of a table and would pass.
    EXPECT_EQ(script.count(QLatin1String("DROP VIEW IF EXISTS ")), 8);
    // The last DROP VIEW stands before the first table, which covers the other seven as well.
    EXPECT_LT(script.lastIndexOf(QLatin1String("DROP VIEW IF EXISTS ")), script.indexOf(QLatin1String("Create table ")));
    const QString database = MariaDbClient::uniqueDatabase(QStringLiteral("reload_views"));
    QString error;
    // The script is loaded into a database made here; its name is quoted as an identifier for this
    // statement but handed bare to load().
    server->query(QStringLiteral("CREATE DATABASE %1").arg(MariaDbClient::identifier(database)), &error);
    // The second round loads the script over the tables and views of the first, which works when
    // the script itself clears them away.
    for (int round = 1; round <= 2; ++round)
        EXPECT_TRUE(server->load(database, folder.filePath(QStringLiteral("again.sql")), &error)) << round << text(error);
    // Eight views after two loads: the second load replaced those of the first and lost none.
    EXPECT_EQ(server->query(QStringLiteral("SELECT COUNT(*) FROM information_schema.views WHERE table_schema = '%1'")
                                    .arg(database)),
              QStringList{"8"});
    server->query(QStringLiteral("DROP DATABASE %1").arg(MariaDbClient::identifier(database)));
}

// Checks mainly for absence, in the log and in the scripts of two dialects, and then that the
// queries left out are still named.
TEST_F(DesignConversion, noDesignGivesTheTablesAlone)
{
    for (const char *dialect : {"mssql", "mysql"}) {
        SCOPED_TRACE(dialect);
        const QString name = QStringLiteral("plain-%1.sql").arg(QLatin1String(dialect));
        const TabvaultResult run =
                dump({QStringLiteral("--no-design"), QStringLiteral("--dialect"), QLatin1String(dialect)}, name);
        ASSERT_EQ(run.exitCode, 0) << text(run.err);
        EXPECT_FALSE(run.out.contains(QLatin1String("Not carried over"))) << text(run.out);
        EXPECT_FALSE(run.out.contains(QLatin1String("Relationships"))) << text(run.out);
        const QString script = readText(folder.filePath(name));
        // readText() gives an empty string for a file it cannot open, and the searches for absent
        // words below would pass on that.
        EXPECT_FALSE(script.isEmpty());
        // The search is case-sensitive, so these words in small letters inside the data do not
        // count. "IDENTITY" covers IDENTITY_INSERT too, and "DROP VIEW" makes sure that nothing is
        // dropped for views that are not made.
        for (const char *word : {"IDENTITY", "AUTO_INCREMENT", " DEFAULT ", "CONSTRAINT", "FOREIGN KEY", "CREATE VIEW",
                                 "DROP VIEW"})
            EXPECT_FALSE(script.contains(QLatin1String(word))) << word;
        // The saved queries are still named, each of those mdb-queries lists.
        static const QRegularExpression line(QStringLiteral("\\] Saved queries not converted \\(design off\\): ([^\r\n]*)\r\n"));
        // The capture takes the rest of the log line, a list of quoted names separated by a comma
        // and a blank.
        const QRegularExpressionMatch named = line.match(run.out);
        ASSERT_TRUE(named.hasMatch()) << text(run.out);
        QSet<QString> names;
        // Takes off the quote at each end: 'Catalog' with its quotes has 9 characters, and mid(1,
        // 7) leaves Catalog. The split relies on no query name containing a comma followed by a
        // blank.
        for (const QString &name : named.captured(1).split(QStringLiteral(", ")))
            names.insert(name.mid(1, name.size() - 2));
        QProcess listing;
        // mdb-queries lists the queries of the file, and -1 puts each on its own line, so names
        // with blanks come through whole.
        listing.start(QStringLiteral("mdb-queries"), {QStringLiteral("-L"), QStringLiteral("-1"), file});
        listing.waitForFinished(60000);
        const QStringList listed = QString::fromUtf8(listing.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The same 22 that the log counts when the design is on, here from the independent reader,
        // so the expected set is known to be filled.
        EXPECT_EQ(listed.size(), 22);
        // Compared as sets, since the log and mdb-queries may list the names in different orders.
        EXPECT_EQ(text(names), text(QSet<QString>(listed.begin(), listed.end())));
    }
}

// Converts two of the tables, so that one relationship has both its ends in the run and the other
// six lack at least one.
TEST_F(DesignConversion, aRunOfSomeTablesNamesTheRelationshipsToTheOthers)
{
    const TabvaultResult run = dump({QStringLiteral("--tables"), QStringLiteral("Orders,Customers"),
                                     QStringLiteral("--dialect"), QStringLiteral("mysql")},
                                    QStringLiteral("some.sql"));
    ASSERT_EQ(run.exitCode, 0) << text(run.err);
    const QString script = readText(folder.filePath(QStringLiteral("some.sql")));
    // The relationship between Orders and Customers is the one that can be made.
    EXPECT_EQ(script.count(QLatin1String(" FOREIGN KEY (")), 1);
    // The key carries its update rule with it. There is no ON DELETE part, since this relationship
    // does not cascade deletes.
    EXPECT_TRUE(script.contains(QLatin1String("ALTER TABLE orders ADD CONSTRAINT fk_customersorders FOREIGN KEY "
                                              "(customerid) REFERENCES customers (customerid) ON UPDATE CASCADE;")));
    // With 7 relationships and 1 created, 6 must be named as left out, each on a line that ends
    // with these words.
    EXPECT_EQ(run.out.count(QLatin1String(" was not created by this run\r\n")), 6) << text(run.out);
    EXPECT_TRUE(run.out.contains(QLatin1String("] Not carried over: relationship 'ShippersOrders' of 'Orders' (ShipVia) "
                                               "to 'Shippers' (ShipperID): table 'Shippers' was not created by this run")))
            << text(run.out);
    EXPECT_TRUE(run.out.contains(QLatin1String("] Relationships: 1 of 7 created as foreign keys\r\n")));
}

} // namespace

namespace {

// Uses another database than the fixture's, so it is a plain test with its own folder and its own
// check that the file is there.
TEST(SavedQueries, everyKindIsNamedInTheLog)
{
    const QString file = TabvaultProcess::fixture(QStringLiteral("kinds/queryTestV2000.mdb"));
    if (!QFile::exists(file)) {
        TABVAULT_SKIP_UNLESS_CI() << "kinds/queryTestV2000.mdb is missing from " << text(TabvaultProcess::fixturesDir());
    }
    QTemporaryDir folder;
    const TabvaultResult run = TabvaultProcess::run({QStringLiteral("convert"), file, QStringLiteral("--dump"),
                                                     folder.filePath(QStringLiteral("q.sql"))});
    ASSERT_EQ(run.exitCode, 0) << text(run.err);
    // Each entry holds the query's name, the kind as the log words it, and the reason. UnionQuery
    // is the odd one: its kind can become a view, as in nwind, but its first part has no FROM, so
    // the reason is about its content.
    const char *const queries[][3] = {
            {"UpdateQuery", "update", "update queries are not converted to views"},
            {"AppendQuery", "append", "append queries are not converted to views"},
            {"DeleteQuery", "delete", "delete queries are not converted to views"},
            {"MakeTableQuery", "make-table", "make-table queries are not converted to views"},
            {"CrosstabQuery", "crosstab", "crosstab queries are not converted to views"},
            {"UnionQuery", "union", "not translated: part 1 of its union: it reads no table (it has no FROM)"},
            {"PassthroughQuery", "pass-through", "pass-through queries are not converted to views"},
            {"DataDefinitionQuery", "data definition", "data definition queries are not converted to views"}};
    // All three fields are put into one line of the log, so a right reason given for the wrong
    // query does not pass.
    for (const auto &query : queries)
        EXPECT_TRUE(run.out.contains(QStringLiteral("] Not carried over: saved query '%1' (%2 query): %3\r\n")
                                             .arg(QLatin1String(query[0]), QLatin1String(query[1]),
                                                  QLatin1String(query[2]))))
                << query[0] << "\n" << text(run.out);
    EXPECT_TRUE(run.out.contains(QLatin1String("] Saved query 'SelectQuery' (select query) created as a view\r\n")))
            << text(run.out);
    EXPECT_TRUE(run.out.contains(QLatin1String("] Saved queries: 1 of 9 created as views\r\n")));
    // 8 refused queries and the 1 view make the 9 in the line above.
    EXPECT_EQ(run.out.count(QLatin1String("Not carried over: saved query '")), 8);
    // Each with its SQL on one line, so that none has to be rebuilt from memory.
    for (const auto &query : queries)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\\] SQL of saved query '%1': \\S[^\r\n]*\r\n")
                                               .arg(QLatin1String(query[0])))
                            .match(run.out)
                            .hasMatch())
                << query[0];
    // The SQL comes out as Access words it, with its own parentheses and double-quoted strings,
    // and not in the destination's dialect.
    EXPECT_TRUE(run.out.contains(QLatin1String(
            "] SQL of saved query 'DeleteQuery': DELETE Table1.col1, Table1.col2, Table1.col3 FROM [Table1] "
            "WHERE (((Table1.col1)>\"blah\"))\r\n")))
            << text(run.out);
    EXPECT_TRUE(run.out.contains(QLatin1String(
            "] SQL of saved query 'DataDefinitionQuery': CREATE TABLE Table5 (col1 CHAR, col2 CHAR);\r\n")));
}

// SelectQuery outputs Table1.* beside columns of Table2 and Table3 of the
// same names: on MariaDB and PostgreSQL its view names each of those as
// Access does, by table and column, and gives the rows mdb-export finds in
// the tables (Table1 has three columns, each of a name another table's
// column has too); the SQL Server script passes the strict checker.
TEST(SavedQueries, clashingColumnsTakeTheNamesAccessGivesThem)
{
    const QString file = TabvaultProcess::fixture(QStringLiteral("kinds/queryTestV2000.mdb"));
    if (!QFile::exists(file)) {
        TABVAULT_SKIP_UNLESS_CI() << "kinds/queryTestV2000.mdb is missing from " << text(TabvaultProcess::fixturesDir());
    }
    // The rows Access gives: the tables' rows as mdb-export reads them, through the query's joins (the
    // inner join after the outer one leaves out its Null-extended rows) and its filter, each once.
    const QStringList columns{QStringLiteral("col1"), QStringLiteral("col2"), QStringLiteral("col3")};
    // The three tables share the column names col1, col2 and col3, so one list serves for all;
    // that sharing is also what makes the names clash in the query.
    const QStringList table1 = exported(file, QStringLiteral("Table1"), columns);
    const QStringList table2 = exported(file, QStringLiteral("Table2"), columns);
    const QStringList table3 = exported(file, QStringLiteral("Table3"), columns);
    // A set, because the query gives equal rows once.
    QSet<QString> expected;
    for (const QString &one : table1)
        for (const QString &three : table3)
            for (const QString &two : table2) {
                // The letters follow the table numbers and not the nesting of the loops: a is
                // Table1, b is Table2 and c is Table3.
                const QStringList a = one.split(u'\t'), b = two.split(u'\t'), c = three.split(u'\t');
                // The joins and the filter in one condition: the first columns of the three tables
                // and Table2's second column must be equal, and that value one of three words. A
                // combination with "foo" in all four places is kept. Null is exported as an empty
                // string, and two of those would compare equal here though not in SQL, but the
                // filter drops them.
                if (a[0] == c[0] && c[0] == b[0] && c[0] == b[1]
                    && (b[1] == QLatin1String("foo") || b[1] == QLatin1String("buzz") || b[1] == QLatin1String("bazz")))
                    expected.insert(QStringList{a[0], a[1], a[2], b[0], b[1], c[2]}.join(u'\t'));
            }
    QTemporaryDir folder;
    // Two servers, with names lowered and with names kept, make four runs, each into a database of
    // its own.
    for (const char *kind : {"mysql", "postgresql"}) {
        for (const bool keepCase : {false, true}) {
            SCOPED_TRACE(std::string(kind) + (keepCase ? " keeping case" : ""));
            const bool postgreSql = QLatin1String(kind) == QLatin1String("postgresql");
            const ServerVariables destination(kind);
            REQUIRE_TEST_SERVER(destination.isSet(), destination.missing());
            const QString database = MariaDbClient::uniqueDatabase(QStringLiteral("clashing_names"));
            const QProcessEnvironment environment = destination.passwordEnvironment();
            QStringList arguments{QStringLiteral("convert"), file, QStringLiteral("--server"),
                                  destination.serverArgument(database)};
            if (keepCase)
                arguments << QStringLiteral("--keep-case");
            const TabvaultResult run = TabvaultProcess::run(arguments, environment);
            ASSERT_EQ(run.exitCode, 0) << text(run.err) << text(run.out);
            EXPECT_TRUE(run.out.contains(QLatin1String("] Saved query 'SelectQuery' (select query) created as a view\r\n")))
                    << text(run.out);

            // The name under which the view is to be found, which depends on whether the run kept
            // the case.
            const QString view = keepCase ? QStringLiteral("SelectQuery") : QStringLiteral("selectquery");
            // Runs one statement through the server's own client and returns its output lines.
            // Anything on the error stream fails the test, so a refused statement is not taken for
            // an empty result. With -F psql separates fields by a tab, as mariadb does in this
            // mode, and so the rows of both have the form of the expected ones.
            const auto query = [&](const QString &sql) {
                QProcess reader;
                QProcessEnvironment readerEnvironment = QProcessEnvironment::systemEnvironment();
                readerEnvironment.insert(postgreSql ? QStringLiteral("PGPASSWORD") : QStringLiteral("MYSQL_PWD"), destination.password);
                reader.setProcessEnvironment(readerEnvironment);
                if (postgreSql)
                    reader.start(QStringLiteral("psql"), {QStringLiteral("-h"), destination.host, QStringLiteral("-p"), destination.port,
                                                          QStringLiteral("-U"), destination.user, QStringLiteral("-d"), database,
                                                          QStringLiteral("-At"), QStringLiteral("-F"), QStringLiteral("\t"),
                                                          QStringLiteral("-c"), sql});
                else
                    reader.start(QStringLiteral("mariadb"), {QStringLiteral("-h"), destination.host, QStringLiteral("-P"), destination.port,
                                                             QStringLiteral("-u"), destination.user, QStringLiteral("-N"),
                                                             QStringLiteral("-e"), sql, database});
                EXPECT_TRUE(reader.waitForFinished(60000));
                EXPECT_EQ(QString::fromUtf8(reader.readAllStandardError()), QString());
                return QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
            };
            // Both queries give the view's column names as one comma-separated line in their
            // order, each limited to the place the client is connected to: the current schema in
            // PostgreSQL, the current database in MariaDB.
            const QString names = postgreSql
                    ? QStringLiteral("SELECT string_agg(column_name, ',' ORDER BY ordinal_position) FROM "
                                     "information_schema.columns WHERE table_schema = current_schema() AND table_name = '%1'")
                    : QStringLiteral("SELECT GROUP_CONCAT(column_name ORDER BY ordinal_position) FROM "
                                     "information_schema.columns WHERE table_schema = DATABASE() AND table_name = '%1'");
            // Six column names, each with a dot inside it. They come in the order in which the
            // expected rows were put together: three fields of Table1, two of Table2 and the third
            // of Table3.
            const QString access = QStringLiteral("Table1.col1,Table1.col2,Table1.col3,Table2.col1,Table2.col2,Table3.col3");
            EXPECT_EQ(query(names.arg(view)), QStringList{keepCase ? access : access.toLower()});
            // PostgreSQL folds an unquoted name to small letters and would not find "SelectQuery",
            // so the name is quoted there. For MariaDB the name has no blank and can stand as it
            // is.
            const QStringList read = query(QStringLiteral("SELECT * FROM %1").arg(postgreSql ? u'"' + view + u'"' : view));
            EXPECT_EQ(text(QSet<QString>(read.begin(), read.end())), text(expected));
            // The statement goes through a client connected to the very database it drops. MariaDB
            // allows that, PostgreSQL refuses to drop the database of the current connection.
            if (!postgreSql)
                query(QStringLiteral("DROP DATABASE ") + MariaDbClient::identifier(database));
        }
    }

    const TabvaultResult dumped = TabvaultProcess::run({QStringLiteral("convert"), file, QStringLiteral("--dump"),
                                                        folder.filePath(QStringLiteral("q.sql"))});
    ASSERT_EQ(dumped.exitCode, 0) << text(dumped.err);
    // The brackets take in the dot, so [table1.col1] as an alias is one name, while
    // [table1].[col1] before it is a column of a table. DISTINCT gives each row once, as the set
    // of expected rows does for the live servers.
    EXPECT_TRUE(readText(folder.filePath(QStringLiteral("q.sql")))
                        .contains(QLatin1String("CREATE VIEW selectquery AS SELECT DISTINCT [table1].[col1] AS "
                                                "[table1.col1], [table1].[col2] AS [table1.col2], [table1].[col3] AS "
                                                "[table1.col3], [table2].[col1] AS [table2.col1], [table2].[col2] AS "
                                                "[table2.col2], [table3].[col3] AS [table3.col3] FROM ")));
    const TsqlCheckResult check = TsqlCheck::checkFile(folder.filePath(QStringLiteral("q.sql")));
    EXPECT_TRUE(check.passed()) << text(check.output);
}

} // namespace
