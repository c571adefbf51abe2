// The expressions of saved queries as each dialect writes them, with the
// types of the columns they read; and those refused because no dialect
// gives Access's result for them.
#include "engine/accesssql/AccessQueryExpression.h"
#include "engine/accesssql/AccessQueryTranslator.h"
#include "engine/dialect/SqlDialect.h"
#include "tsqlcheck/TsqlCheck.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

using Type = AccessQueryExpression::Type;

// The columns the cases read, by lower-case name; [Other] is of a type
// the source does not say.
const QHash<QString, Type> &columnTypes()
{
    // Built once, at the first call. The keys have to be lower case because columnsFor lower-cases
    // a name before it looks it up.
    static const QHash<QString, Type> types = {
            {QStringLiteral("name"), Type::Text},      {QStringLiteral("city"), Type::Text},
            {QStringLiteral("qty"), Type::Integer},    {QStringLiteral("id"), Type::Long},
            {QStringLiteral("price"), Type::Currency}, {QStringLiteral("ratio"), Type::Double},
            {QStringLiteral("disc"), Type::Single},    {QStringLiteral("when"), Type::Date},
            {QStringLiteral("done"), Type::Boolean},   {QStringLiteral("freight"), Type::Currency}};
    return types;
}

// Supplies the two lookups a translation makes for each column it meets: how the dialect writes
// the name, and which type the column has. The type decides whether an operator can be translated
// at all.
AccessQueryExpression::Columns columnsFor(const SqlDialect &dialect)
{
    AccessQueryExpression::Columns columns;
    // The lambda refers to the dialect and does not copy it, so the dialect must outlive the
    // returned Columns.
    columns.sqlOf = [&dialect](const QString &qualifier, const QString &column) {
        // [Orders].[Freight] becomes orders.freight, and an unqualified name stands alone. Quoting
        // is left to the dialect: when comes out as [when] for SQL Server and in backquotes for
        // MySQL, while name stays bare.
        return (qualifier.isEmpty() ? QString() : dialect.destinationIdentifier(qualifier) + u'.')
                + dialect.destinationIdentifier(column);
    };
    // The qualifier is ignored, so a column has the same type whatever table is named before it. A
    // name that is not listed still gets SQL text from sqlOf but the type Unknown, which is how
    // [Other] comes to be refused in [Name] & [Other].
    columns.typeOf = [](const QString &, const QString &column) {
        return columnTypes().value(column.toLower(), Type::Unknown);
    };
    return columns;
}

// One Access expression with the exact SQL expected from four dialects. A refusal is set for each
// dialect on its own: DateDiff in hours translates for SQL Server only, and InStr of two columns
// for MySQL only.
struct ExpressionCase
{
    const char *expression;
    // Chooses between condition() and value(), which accept different things: IsNull([Name]) is
    // refused as a value but is allowed inside a condition, and [Qty] alone is a value but no
    // condition.
    bool condition;
    // As each dialect writes it; nullptr: refused there.
    const char *sqlServer;
    // MySQL has operands turned into doubles by adding 0e0, as in (price + 0e0) / (100 + 0e0),
    // where the other dialects cast. Texts are joined with CONCAT, because || means OR in MySQL's
    // default mode.
    const char *mySql;
    // Text literals carry the E prefix, under which PostgreSQL reads backslash escapes whatever
    // the server's setting. A Boolean column is compared with TRUE here and with 1 in the other
    // dialects.
    const char *postgreSql;
    // SQLite has no exact decimal type, and the rows that calculate a Currency result, such as
    // [Price] * [Qty] or Fix([Price]), expect a refusal. Where the result is a double, as in
    // [Price] / 100, the operands are cast to REAL and the row translates.
    const char *sqlite;
};

// The operand types decide most outcomes. Whole numbers stay whole, so [Qty] * 2 + [Id] needs no
// cast. A Double on one side turns both sides into doubles, as in [Ratio] * 1.5, but mixing it
// with Currency is refused. Single is refused in arithmetic. Numbers are not converted to text
// unless they are whole, so "No " & [Id] translates and [Name] & [Ratio] does not. The parentheses
// are part of the expected text, since results are compared character by character.
const ExpressionCase expressionCases[] = {
        // & treats Null as an empty text; the result is Null only when both sides are.
        {"[Name] & \" \" & [City]", false, "((COALESCE(name, N'') + N' ') + COALESCE(city, N''))",
         "CONCAT(CONCAT(COALESCE(name, ''), ' '), COALESCE(city, ''))",
         "((COALESCE(name, E'') || E' ') || COALESCE(city, E''))", "((COALESCE(name, '') || ' ') || COALESCE(city, ''))"},
        {"[Name] & [City]", false,
         "CASE WHEN name IS NULL AND city IS NULL THEN NULL ELSE (COALESCE(name, N'') + COALESCE(city, N'')) END",
         "CASE WHEN name IS NULL AND city IS NULL THEN NULL ELSE CONCAT(COALESCE(name, ''), COALESCE(city, '')) END",
         "CASE WHEN name IS NULL AND city IS NULL THEN NULL ELSE (COALESCE(name, E'') || COALESCE(city, E'')) END",
         "CASE WHEN name IS NULL AND city IS NULL THEN NULL ELSE (COALESCE(name, '') || COALESCE(city, '')) END"},
        {"\"No \" & [Id]", false, "(N'No ' + COALESCE(CAST(id AS nvarchar(20)), N''))",
         "CONCAT('No ', COALESCE(CAST(id AS CHAR), ''))", "(E'No ' || COALESCE(CAST(id AS text), E''))",
         "('No ' || COALESCE(CAST(id AS TEXT), ''))"},
        {"[Name] & [Ratio]", false, nullptr, nullptr, nullptr, nullptr},
        {"[Name] & [Other]", false, nullptr, nullptr, nullptr, nullptr},
        // + on texts keeps Null.
        {"[Name] + [City]", false, "(name + city)", "CONCAT(name, city)", "(name || city)", "(name || city)"},
        {"[Qty] * 2 + [Id]", false, "((qty * 2) + id)", "((qty * 2) + id)", "((qty * 2) + id)", "((qty * 2) + id)"},
        {"[Price] * [Qty]", false, "(price * qty)", "(price * qty)", "(price * qty)", nullptr},
        {"[Price] * [Price]", false, nullptr, nullptr, nullptr, nullptr},
        {"[Price] - [Ratio]", false, nullptr, nullptr, nullptr, nullptr},
        {"[Disc] * 2", false, nullptr, nullptr, nullptr, nullptr},
        // / divides as doubles, also a decimal literal, which Access reads as a double.
        {"[Price] / 100", false, "(CAST(price AS float) / CAST(100 AS float))", "((price + 0e0) / (100 + 0e0))",
         "(CAST(price AS double precision) / CAST(100 AS double precision))", "(CAST(price AS REAL) / CAST(100 AS REAL))"},
        {"[Ratio] * 1.5", false, "(CAST(ratio AS float) * CAST(1.5 AS float))", "((ratio + 0e0) * (1.5 + 0e0))",
         "(CAST(ratio AS double precision) * CAST(1.5 AS double precision))", "(CAST(ratio AS REAL) * CAST(1.5 AS REAL))"},
        {"[Id] \\ 7 + [Id] Mod 7 - -[Qty]", false, "(((id / 7) + (id % 7)) - (-qty))", "(((id DIV 7) + (id % 7)) - (-qty))",
         "(((id / 7) + (id % 7)) - (-qty))", "(((id / 7) + (id % 7)) - (-qty))"},
        {"[Ratio] \\ 2", false, nullptr, nullptr, nullptr, nullptr},
        {"IIf([Qty] > 10, \"many\", \"few\")", false, "CASE WHEN (qty > 10) THEN N'many' ELSE N'few' END",
         "CASE WHEN (qty > 10) THEN 'many' ELSE 'few' END", "CASE WHEN (qty > 10) THEN E'many' ELSE E'few' END",
         "CASE WHEN (qty > 10) THEN 'many' ELSE 'few' END"},
        {"IIf([Done], [Price], 0)", false, "CASE WHEN (done = 1) THEN price ELSE 0 END",
         "CASE WHEN (done = 1) THEN price ELSE 0 END", "CASE WHEN (done = TRUE) THEN price ELSE 0 END",
         "CASE WHEN (done = 1) THEN price ELSE 0 END"},
        {"IIf([Qty] > 1, [Name], 1)", false, nullptr, nullptr, nullptr, nullptr},
        {"Nz([Name])", false, "COALESCE(name, N'')", "COALESCE(name, '')", "COALESCE(name, E'')", "COALESCE(name, '')"},
        {"Nz([Qty])", false, nullptr, nullptr, nullptr, nullptr},
        {"Nz([Qty], 0)", false, "COALESCE(qty, 0)", "COALESCE(qty, 0)", "COALESCE(qty, 0)", "COALESCE(qty, 0)"},
        // CCur rounds a double to 4 places, a half to the even digit.
        {"CCur([Ratio])", false,
         "CAST(CAST(FLOOR(ratio * 10000e0) + CASE WHEN ratio * 10000e0 - FLOOR(ratio * 10000e0) > 0.5e0 THEN 1 WHEN "
         "ratio * 10000e0 - FLOOR(ratio * 10000e0) < 0.5e0 THEN 0 ELSE ABS(CAST(FLOOR(ratio * 10000e0) AS bigint) % 2) "
         "END AS decimal(38,0)) / 10000 AS decimal(19,4))",
         "CAST(CAST(ROUND(ratio * 10000e0) AS DECIMAL(38,0)) / 10000 AS DECIMAL(19,4))",
         "CAST(CAST(round(ratio * 10000) AS numeric) / 10000 AS numeric(19,4))", nullptr},
        {"CCur([Qty])", false, "CAST(qty AS decimal(19,4))", "CAST(qty AS DECIMAL(19,4))", "CAST(qty AS numeric(19,4))",
         nullptr},
        {"CCur([Disc])", false, nullptr, nullptr, nullptr, nullptr},
        {"CDbl([Price])", false, "CAST(price AS float)", "(price + 0e0)", "CAST(price AS double precision)",
         "CAST(price AS REAL)"},
        {"CInt([Ratio])", false, nullptr, nullptr, nullptr, nullptr},
        {"CLng([Id])", false, "id", "id", "id", "id"},
        {"CStr([Id])", false, "CAST(id AS nvarchar(20))", "CAST(id AS CHAR)", "CAST(id AS text)", "CAST(id AS TEXT)"},
        {"CStr([Ratio])", false, nullptr, nullptr, nullptr, nullptr},
        {"Year([When])", false, "YEAR([when])", "YEAR(`when`)", "CAST(EXTRACT(YEAR FROM \"when\") AS integer)",
         "CAST(strftime('%Y', \"when\") AS INTEGER)"},
        {"DatePart(\"q\", [When], 1, 0)", false, "DATEPART(quarter, [when])", "QUARTER(`when`)",
         "CAST(EXTRACT(QUARTER FROM \"when\") AS integer)", "((CAST(strftime('%m', \"when\") AS INTEGER) + 2) / 3)"},
        {"DatePart(\"ww\", [When])", false, nullptr, nullptr, nullptr, nullptr},
        // The week starts on Sunday unless a day from 1 to 7 says otherwise;
        // 0 is the system's setting.
        {"Weekday([When])", false, "(((DATEDIFF(day, CAST('19000107' AS date), [when]) % 7) + 7) % 7 + 1)", "DAYOFWEEK(`when`)",
         "(CAST(EXTRACT(DOW FROM \"when\") AS integer) + 1)", "(CAST(strftime('%w', \"when\") AS INTEGER) + 1)"},
        {"DatePart(\"w\", [When], 2)", false,
         "((((((DATEDIFF(day, CAST('19000107' AS date), [when]) % 7) + 7) % 7 + 1) - 2 + 7) % 7) + 1)",
         "(((DAYOFWEEK(`when`) - 2 + 7) % 7) + 1)", "((((CAST(EXTRACT(DOW FROM \"when\") AS integer) + 1) - 2 + 7) % 7) + 1)",
         "((((CAST(strftime('%w', \"when\") AS INTEGER) + 1) - 2 + 7) % 7) + 1)"},
        {"Weekday([When], 0)", false, nullptr, nullptr, nullptr, nullptr},
        {"DateAdd(\"m\", 1, [When])", false, "DATEADD(month, 1, [when])", "DATE_ADD(`when`, INTERVAL 1 MONTH)",
         "(\"when\" + 1 * INTERVAL '1 month')", nullptr},
        {"DateDiff(\"d\", [When], #2/29/2024#)", false,
         "DATEDIFF(day, [when], CAST('2024-02-29 00:00:00' AS datetime2(0)))",
         "DATEDIFF(CAST('2024-02-29 00:00:00' AS DATETIME), `when`)",
         "(CAST(CAST('2024-02-29 00:00:00' AS timestamp(0)) AS date) - CAST(\"when\" AS date))",
         "CAST(julianday(date('2024-02-29 00:00:00')) - julianday(date(\"when\")) AS INTEGER)"},
        {"DateDiff(\"h\", [When], Now())", false, "DATEDIFF(hour, [when], GETDATE())", nullptr, nullptr, nullptr},
        {"\"<\" & Left([Name], 3) & Right([Name], 2)", false,
         "((N'<' + COALESCE(LEFT(name, 3), N'')) + COALESCE(RIGHT(name, 2), N''))",
         "CONCAT(CONCAT('<', COALESCE(LEFT(name, 3), '')), COALESCE(RIGHT(name, 2), ''))",
         "((E'<' || COALESCE(left(name, 3), E'')) || COALESCE(right(name, 2), E''))",
         "(('<' || COALESCE(substr(name, 1, 3), '')) || COALESCE(substr(name, max(length(name) - (2) + 1, 1)), ''))"},
        {"Mid([Name], 2)", false, "SUBSTRING(name, 2, 1073741823)", "SUBSTRING(name, 2)", "substr(name, 2)",
         "substr(name, 2)"},
        // SQL Server's LEN leaves out trailing blanks, which Access counts.
        {"Len(Trim([Name]))", false, "(LEN(LTRIM(RTRIM(name)) + N'x') - 1)", "CHAR_LENGTH(TRIM(name))",
         "char_length(btrim(name))", "length(trim(name, ' '))"},
        // SQLite's upper() and lower() know only ASCII letters, PostgreSQL's
        // those of the database's character type.
        {"UCase([Name])", false, "UPPER(name)", "UPPER(name)", nullptr, nullptr},
        {"InStr([Name], \"a\")", false, "CHARINDEX(N'a', name)", "LOCATE('a', name)", nullptr, nullptr},
        {"InStr([Name], [City])", false, nullptr, "LOCATE(city, name)", nullptr, nullptr},
        {"Int([Ratio]) + Abs([Qty])", false, "(CAST(FLOOR(ratio) AS float) + CAST(ABS(qty) AS float))",
         "((FLOOR(ratio) + 0e0) + (ABS(qty) + 0e0))",
         "(CAST(FLOOR(ratio) AS double precision) + CAST(ABS(qty) AS double precision))", nullptr},
        {"Fix([Price])", false, "ROUND(price, 0, 1)", "TRUNCATE(price, 0)", "trunc(price)", nullptr},
        {"Round([Ratio], 2)", false, nullptr, nullptr, nullptr, nullptr},
        {"Format([When], \"yyyy\")", false, nullptr, nullptr, nullptr, nullptr},
        {"[Forms]![Orders]![Id]", false, nullptr, nullptr, nullptr, nullptr},
        {"[Qty] > 1", false, nullptr, nullptr, nullptr, nullptr},
        {"Sum([Price] * [Qty])", false, "SUM((price * qty))", "SUM((price * qty))", "SUM((price * qty))", nullptr},
        {"Avg([Qty]) + Count(*)", false, "(CAST(AVG(CAST(qty AS float)) AS float) + CAST(COUNT(*) AS float))",
         "((AVG((qty + 0e0)) + 0e0) + (COUNT(*) + 0e0))",
         "(CAST(AVG(CAST(qty AS double precision)) AS double precision) + CAST(COUNT(*) AS double precision))",
         "(CAST(AVG(CAST(qty AS REAL)) AS REAL) + CAST(COUNT(*) AS REAL))"},
        {"[Orders].[Freight] * 2", false, "(orders.freight * 2)", "(orders.freight * 2)", "(orders.freight * 2)", nullptr},
        // Conditions.
        {"[When] Between #1/1/95# And #12/31/95#", true,
         "([when] BETWEEN CAST('1995-01-01 00:00:00' AS datetime2(0)) AND CAST('1995-12-31 00:00:00' AS datetime2(0)))",
         "(`when` BETWEEN CAST('1995-01-01 00:00:00' AS DATETIME) AND CAST('1995-12-31 00:00:00' AS DATETIME))",
         "(\"when\" BETWEEN CAST('1995-01-01 00:00:00' AS timestamp(0)) AND CAST('1995-12-31 00:00:00' AS timestamp(0)))",
         "(\"when\" BETWEEN '1995-01-01 00:00:00' AND '1995-12-31 00:00:00')"},
        {"[Name] Like \"A*\" And Not [Done]", true, "((name LIKE N'A%') AND (NOT (done = 1)))",
         "((name LIKE 'A%') AND (NOT (done = 1)))", "((name LIKE E'A%') AND (NOT (done = TRUE)))",
         "((name LIKE 'A%') AND (NOT (done = 1)))"},
        {"[Price] * [Qty] > 100", true, "((price * qty) > 100)", "((price * qty) > 100)", "((price * qty) > 100)", nullptr},
        {"IsNull([Name]) Or Not IsNull([City])", true, "((name IS NULL) OR (NOT (city IS NULL)))",
         "((name IS NULL) OR (NOT (city IS NULL)))", "((name IS NULL) OR (NOT (city IS NULL)))",
         "((name IS NULL) OR (NOT (city IS NULL)))"},
        {"IsNull([Name])", false, nullptr, nullptr, nullptr, nullptr},
        {"[Name] = 5", true, nullptr, nullptr, nullptr, nullptr},
        {"[Qty]", true, nullptr, nullptr, nullptr, nullptr},
};

TEST(AccessQueryExpressions, translateIntoEachDialectOrAreRefusedWithAReason)
{
    // The order here must be the same as in the array of expected texts below, because one index
    // reads both.
    const std::pair<DestinationKind, const char *> dialects[] = {{DestinationKind::SqlServer, "mssql"},
                                                                 {DestinationKind::MySql, "mysql"},
                                                                 {DestinationKind::PostgreSql, "postgresql"},
                                                                 {DestinationKind::Sqlite, "sqlite"}};
    for (const ExpressionCase &c : expressionCases) {
        // Collects the row's four members in the order of dialects; swapping two entries would
        // compare one dialect's SQL with another's.
        const char *const expected[] = {c.sqlServer, c.mySql, c.postgreSql, c.sqlite};
        // The bound is the length of both arrays, so a fifth dialect needs an entry in each and a
        // new bound.
        for (int d = 0; d < 4; ++d) {
            SCOPED_TRACE(std::string(c.expression) + " in " + dialects[d].second);
            const SqlDialect &dialect = SqlDialect::of(dialects[d].first);
            // Made anew for each dialect because the column names in the result are quoted by the
            // dialect it holds.
            const AccessQueryExpression::Columns columns = columnsFor(dialect);
            const QString expression = QString::fromUtf8(c.expression);
            QString why;
            // Both functions give an empty optional for a refusal and then put the reason into
            // why, so one set of checks serves values and conditions.
            const std::optional<QString> sql = c.condition
                    ? AccessQueryExpression::condition(expression, columns, dialect, &why)
                    : AccessQueryExpression::value(expression, columns, dialect, &why);
            if (expected[d]) {
                // Stops the test before the next line would read an empty result, and prints the
                // reason the translation gave.
                ASSERT_TRUE(sql.has_value()) << why.toStdString();
                EXPECT_EQ(sql->toStdString(), expected[d]);
            } else {
                EXPECT_FALSE(sql.has_value()) << sql->toStdString();
                // An empty result alone is not enough: the reason has to be filled in too. The
                // exact wording is checked for a few cases in aRefusalSaysWhy.
                EXPECT_FALSE(why.isEmpty());
            }
        }
    }
}

// What SQL Server gets passes the strict checker, in views over a table of
// the columns' destination types.
TEST(AccessQueryExpressions, sqlServerTakesEveryTranslation)
{
    const SqlDialect &dialect = SqlDialect::of(DestinationKind::SqlServer);
    const AccessQueryExpression::Columns columns = columnsFor(dialect);
    // The columns follow columnTypes: Integer is smallint, Long is int, Currency is decimal(19,4),
    // and Single and Double are both float. There is no Other, because the row that reads it is
    // refused, and freight is in a table of its own because its row names [Orders]. A column added
    // to the cases has to be added here as well, or its view reads a name that does not exist.
    QStringList statements = {
            QStringLiteral("Create table t( name nvarchar(40) ,  city nvarchar(40) ,  qty smallint ,  id int ,  price "
                           "decimal(19,4) ,  ratio float ,  disc float ,  [when] datetime2(0) ,  done bit );"),
            QStringLiteral("Create table orders( freight decimal(19,4) );")};
    // Numbers the views v1, v2 and so on, so that no two in the script share a name.
    int views = 0;
    for (const ExpressionCase &c : expressionCases) {
        // Rows that SQL Server refuses have no SQL to check; that they are refused is covered by
        // the test above.
        if (!c.sqlServer)
            continue;
        const QString expression = QString::fromUtf8(c.expression);
        // The reason is not needed here, so a null pointer is passed for it. The text itself is
        // compared in the test above; this one asks whether it is acceptable T-SQL.
        const std::optional<QString> sql = c.condition ? AccessQueryExpression::condition(expression, columns, dialect, nullptr)
                                                       : AccessQueryExpression::value(expression, columns, dialect, nullptr);
        ASSERT_TRUE(sql.has_value()) << c.expression;
        // The qualifier in the translated text shows which table the view has to read:
        // orders.freight needs orders, and the unqualified columns are found in t.
        const QString source = sql->contains(QLatin1String("orders.")) ? QStringLiteral("orders") : QStringLiteral("t");
        // T-SQL wants CREATE VIEW to be the first statement of its batch, so each view is preceded
        // by a GO that ends the batch before it.
        statements.append(QStringLiteral("GO"));
        // T-SQL has no Boolean values in a select list, so a condition goes into WHERE and the
        // view selects a constant. A value gets the alias x because a view's columns must have
        // names. The table and the SQL are filled in by one arg() call with two arguments: chained
        // calls would search the inserted SQL for place markers, and it can hold percent signs, as
        // in (id % 7).
        statements.append(c.condition ? QStringLiteral("CREATE VIEW v%1 AS SELECT 1 AS x FROM %2 WHERE %3;").arg(++views).arg(source, *sql)
                                      : QStringLiteral("CREATE VIEW v%1 AS SELECT %3 AS x FROM %2;").arg(++views).arg(source, *sql));
    }
    // The script is checked as a whole, since the views depend on the two tables created at its
    // start.
    const TsqlCheckResult check = TsqlCheck::checkStatements(statements);
    EXPECT_TRUE(check.passed()) << check.output.toStdString();
}

TEST(AccessQueryExpressions, aRefusalSaysWhy)
{
    const SqlDialect &dialect = SqlDialect::of(DestinationKind::MySql);
    // Each case reaches a different ground for refusal, and the wording is compared in full, so
    // rewording a reason in the translator means changing it here too.
    const struct
    {
        const char *expression;
        const char *why;
    } cases[] = {
            {"CInt([Ratio])", "CInt of a Double, which Access rounds half to the even number"},
            {"[Name] & [Other]", "& joining a value whose type is not known"},
            {"[Price] * [Price]", "Currency times Currency, which Access rounds to 4 places"},
            {"Nz([Qty])", "Nz without its second argument on a whole number"},
            {"[Forms]![Orders]![Id]", "a reference to a form or report (!)"},
            {"[Missing] + 1", "'Missing', which is no column of what it reads"},
            {"[Id] * 2 In (SELECT [Id] FROM [Orders])", "a subquery inside an expression"},
    };
    AccessQueryExpression::Columns columns = columnsFor(dialect);
    // Copies the lookup before it is replaced. The new lambda keeps this copy; calling
    // columns.sqlOf from inside it would call itself without end.
    const auto sqlOf = columns.sqlOf;
    // An empty name says that the column does not exist. Without this, Missing would be written
    // like any other name and refused for its unknown type, the reason that [Other] gets, and not
    // for being no column.
    columns.sqlOf = [sqlOf](const QString &qualifier, const QString &column) {
        return column == QLatin1String("Missing") ? QString() : sqlOf(qualifier, column);
    };
    for (const auto &c : cases) {
        QString why;
        // Both checks are EXPECTs, so one wrong reason does not keep the remaining cases from
        // being tried.
        EXPECT_FALSE(AccessQueryExpression::value(QString::fromUtf8(c.expression), columns, dialect, &why));
        EXPECT_EQ(why.toStdString(), c.why) << c.expression;
    }
}

// A query's expressions are written in their places, with the types of the
// columns of the tables (and aliases) they read; the rest as before.
TEST(AccessQueryExpressions, aQueryGetsItsExpressionsWithTheTablesColumnTypes)
{
    // The lookup answers to table names and not to aliases, so the O in O.Freight has to be
    // resolved to Orders before Currency can come back.
    const AccessQueryTranslator translator(
            SqlDialect::of(DestinationKind::MySql),
            [](const QString &table, const QString &column) -> std::optional<Type> {
                if (table == QLatin1String("Employees") && (column == QLatin1String("FirstName") || column == QLatin1String("LastName")))
                    return Type::Text;
                if (table == QLatin1String("Employees") && column == QLatin1String("EmployeeID"))
                    return Type::Long;
                if (table == QLatin1String("Orders") && column == QLatin1String("Freight"))
                    return Type::Currency;
                if (table == QLatin1String("Orders") && column == QLatin1String("OrderDate"))
                    return Type::Date;
                // No answer means that the type is not known. HireDate and Title in the queries
                // below end up here.
                return std::nullopt;
            });
    // Puts expressions into the select list, WHERE, GROUP BY and HAVING at once, with qualified
    // and unqualified columns, so each clause has to pass its expressions on for translation.
    const ViewTranslation view = translator.translate(QStringLiteral(
            "SELECT [FirstName] & \" \" & [LastName] AS [Name], E.EmployeeID, Sum(O.Freight * 2) AS [Twice] "
            "FROM [Employees] AS E INNER JOIN [Orders] AS O ON E.EmployeeID = O.EmployeeID "
            "WHERE Year(O.OrderDate) = 1995 GROUP BY [FirstName] & \" \" & [LastName], E.EmployeeID "
            "HAVING Sum(O.Freight) > 100 ORDER BY E.EmployeeID"));
    EXPECT_TRUE(view.refusal.isEmpty()) << view.refusal.toStdString();
    // The joined name must come out identically in the select list and in GROUP BY, or a strict
    // server would not see the selected value as grouped. The ORDER BY is missing from the
    // expected text because this query has no TOP.
    EXPECT_EQ(view.select.toStdString(),
              "SELECT CONCAT(CONCAT(COALESCE(`firstname`, ''), ' '), COALESCE(`lastname`, '')) AS `name`, "
              "`e`.`employeeid`, SUM((`o`.`freight` * 2)) AS `twice` FROM `employees` AS `e` INNER JOIN `orders` "
              "AS `o` ON `e`.`employeeid` = `o`.`employeeid` WHERE (YEAR(`o`.`orderdate`) = 1995) GROUP BY "
              "CONCAT(CONCAT(COALESCE(`firstname`, ''), ' '), COALESCE(`lastname`, '')), `e`.`employeeid` HAVING "
              "SUM(`o`.`freight`) > 100");
    // The sources are the tables' names as Access spells them, without the aliases and without the
    // lower-casing that the SQL gets.
    EXPECT_EQ(view.sources, (QStringList{"Employees", "Orders"}));

    // An ordering term is translated where TOP keeps the ORDER BY, and left
    // out with it (whatever it holds) where the view has no order to keep.
    const ViewTranslation top = translator.translate(
            QStringLiteral("SELECT TOP 3 [FirstName] FROM Employees ORDER BY Len([LastName]) DESC, [FirstName]"));
    // TOP 3 moves from the front of the query to a LIMIT 3 at its end, behind the ORDER BY that
    // decides which three rows are kept.
    EXPECT_EQ(top.select.toStdString(),
              "SELECT `firstname` FROM `employees` ORDER BY CHAR_LENGTH(`lastname`) DESC, `firstname` LIMIT 3");
    const ViewTranslation unordered = translator.translate(
            QStringLiteral("SELECT [FirstName] FROM Employees ORDER BY Format([LastName], \"<\")"));
    // Format has no translation, yet the query is not refused, because the term that uses it is
    // dropped. Comparing the text with "" prints the reason should there be one.
    EXPECT_EQ(unordered.refusal.toStdString(), "");
    EXPECT_EQ(unordered.select.toStdString(), "SELECT `firstname` FROM `employees`");
    // The dropped ordering must still be reported, so that it does not vanish unnoticed.
    EXPECT_FALSE(unordered.leftOut.isEmpty());

    // Dates with a time of day, and two-digit years as Access reads them.
    const ViewTranslation dated = translator.translate(QStringLiteral(
            "SELECT [FirstName] FROM Employees WHERE [HireDate] > #1/1/05# And [HireDate] < #12/31/2024 10:30:00 PM#"));
    // HireDate has no known type, but a plain comparison with a date does not need one. These
    // literals are written without the CAST that the expression cases show: #1/1/05# becomes a
    // bare date in 2005, and 10:30:00 PM becomes 22:30:00.
    EXPECT_EQ(dated.select.toStdString(),
              "SELECT `firstname` FROM `employees` WHERE `hiredate` > '2005-01-01' AND `hiredate` < '2024-12-31 "
              "22:30:00'");

    const ViewTranslation unknown = translator.translate(
            QStringLiteral("SELECT [Title] & \"!\" AS [Shout] FROM [Employees]"));
    // Joining with & depends on the operand's type, so here the missing type refuses the whole
    // query. The message quotes the expression as Access wrote it, followed by the reason from the
    // expression translator.
    EXPECT_EQ(unknown.refusal.toStdString(),
              "its expression [Title] & \"!\" uses & joining a value whose type is not known");
}

} // namespace
