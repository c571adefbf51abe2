// Access defaults and validation rules as each dialect writes them, and the
// expressions that must be refused rather than guessed.
#include "engine/accesssql/AccessExpression.h"
#include "engine/dialect/SqlDialect.h"

#include <gtest/gtest.h>

namespace {

using Kind = AccessExpression::ValueKind;

// One default, the column it belongs to and the SQL expected from each dialect. An empty string
// and nullptr are different expectations: Null has to translate, into an empty text, while nullptr
// demands a refusal.
struct DefaultCase
{
    const char *expression;
    Kind kind;
    // Matters for the text rows: "too long" has 8 characters and is refused for a column of 3. The
    // rows of other kinds carry 0.
    int textLength;
    const char *mySql;      // nullptr: not translated
    const char *sqlServer;
};

// The kind decides as much as the expression does: 0 stays 0 for a number but becomes '0' for a
// text, and True is -1 for a number but 1 for a Boolean. Constants are worked out before they are
// written, so 1+2*3 gives 7 and 1/0 is refused.
const DefaultCase defaultCases[] = {
    {"0", Kind::Number, 0, "0", "0"},
    {"=1", Kind::Number, 0, "1", "1"},
    {"-2.5", Kind::Number, 0, "-2.5", "-2.5"},
    {"1+2*3", Kind::Number, 0, "7", "7"},
    {"\"12\"", Kind::Number, 0, "12", "12"},
    {"\"O'Brien\"", Kind::Text, 10, "'O''Brien'", "N'O''Brien'"},
    {"\"a\" & \"b\"", Kind::Text, 10, "'ab'", "N'ab'"},
    {"\"too long\"", Kind::Text, 3, nullptr, nullptr},
    {"0", Kind::Text, 5, "'0'", "N'0'"},
    {"=No", Kind::Boolean, 0, "0", "0"},
    {"Yes", Kind::Boolean, 0, "1", "1"},
    {"-1", Kind::Boolean, 0, "1", "1"},
    {"True", Kind::Number, 0, "-1", "-1"},
    {"Date()", Kind::Date, 0, "(CURRENT_DATE)", "CAST(GETDATE() AS date)"},
    {"Now()", Kind::Date, 0, "CURRENT_TIMESTAMP", "GETDATE()"},
    {"#3/5/2009#", Kind::Date, 0, "'2009-03-05 00:00:00'", "'2009-03-05 00:00:00'"},
    {"#2009-03-05 14:30:00#", Kind::Date, 0, "'2009-03-05 14:30:00'", "'2009-03-05 14:30:00'"},
    // Access reads the years 00 to 29 as 2000 to 2029, 30 to 99 as 1930 to 1999.
    {"#3/5/09#", Kind::Date, 0, "'2009-03-05 00:00:00'", "'2009-03-05 00:00:00'"},
    {"#3/5/30#", Kind::Date, 0, "'1930-03-05 00:00:00'", "'1930-03-05 00:00:00'"},
    {"GenGUID()", Kind::Guid, 0, "(UUID())", "NEWID()"},
    {"Null", Kind::Number, 0, "", ""},
    // What has no meaning on the destination, or no kind the column takes.
    {"Now()", Kind::Text, 20, nullptr, nullptr},
    {"Date()+1", Kind::Date, 0, nullptr, nullptr},
    {"Time()", Kind::Date, 0, nullptr, nullptr},
    {"DLookUp(\"x\",\"t\")", Kind::Number, 0, nullptr, nullptr},
    {"[Other]", Kind::Number, 0, nullptr, nullptr},
    {"\"abc\"", Kind::Number, 0, nullptr, nullptr},
    {"1/0", Kind::Number, 0, nullptr, nullptr},
    {"\"open", Kind::Text, 0, nullptr, nullptr},
};

TEST(AccessDefaults, translateIntoEachDialectOrAreRefusedWithAReason)
{
    for (const DefaultCase &c : defaultCases) {
        for (const DestinationKind dialect : {DestinationKind::MySql, DestinationKind::SqlServer}) {
            const char *expected = dialect == DestinationKind::MySql ? c.mySql : c.sqlServer;
            // All rows share the same assertions, so the trace is what tells which expression and
            // dialect failed.
            SCOPED_TRACE(std::string(c.expression) + (dialect == DestinationKind::MySql ? " mysql" : " mssql"));
            QString why;
            const std::optional<QString> result = AccessExpression::defaultValue(
                    QString::fromUtf8(c.expression), {c.kind, c.textLength, false}, SqlDialect::of(dialect), &why);
            // Tests the pointer, not the text: the Null row expects "" and must take this branch.
            if (expected) {
                // An ASSERT leaves the test function, so the next line never dereferences an empty
                // result; the rows after a failing one are then not checked.
                ASSERT_TRUE(result.has_value()) << why.toStdString();
                EXPECT_EQ(result->toStdString(), expected);
            } else {
                // The message is evaluated only when the expectation fails, which is when the
                // result holds a value to print.
                EXPECT_FALSE(result.has_value()) << result->toStdString();
                EXPECT_FALSE(why.isEmpty());
            }
        }
    }
}

TEST(AccessDefaults, onATextTypeThatTakesOnlyExpressionsStandInParentheses)
{
    // The last member of the column description, false for every row of the table above, is true
    // here. MySQL accepts a default on its TEXT types only as an expression in parentheses, hence
    // ('x') and not 'x'.
    const std::optional<QString> result = AccessExpression::defaultValue(
            QStringLiteral("\"x\""), {Kind::Text, 0, true}, SqlDialect::of(DestinationKind::MySql), nullptr);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->toStdString(), "('x')");
}

struct RuleCase
{
    const char *rule;
    bool ofColumn;          // a column's rule (tests `v`) or the table's
    const char *mySql;      // nullptr: not translated
    const char *sqlServer;
};

// A column's rule may leave out its left side: >=0 is read as v >= 0, and a bare 5 as v = 5. A
// table's rule has no column to put there, so the same >=0 is refused. Like patterns change their
// wildcards, A*? becoming A%_, while character ranges and # are refused.
const RuleCase ruleCases[] = {
    {">=0", true, "(v >= 0)", "(v >= 0)"},
    {"Between 0 And 1", true, "(v BETWEEN 0 AND 1)", "(v BETWEEN 0 AND 1)"},
    {">0 And <=100", true, "((v > 0) AND (v <= 100))", "((v > 0) AND (v <= 100))"},
    {"In (\"A\",\"B\")", true, "(v IN ('A', 'B'))", "(v IN (N'A', N'B'))"},
    {"Not In (1,2)", true, "(v NOT IN (1, 2))", "(v NOT IN (1, 2))"},
    {"Like \"A*?\"", true, "(v LIKE 'A%_')", "(v LIKE N'A%_')"},
    {"Is Not Null", true, "(v IS NOT NULL)", "(v IS NOT NULL)"},
    {"Not Is Null", true, "(NOT (v IS NULL))", "(NOT (v IS NULL))"},
    {"5", true, "(v = 5)", "(v = 5)"},
    {">=#1/1/2000#", true, "(v >= '2000-01-01 00:00:00')", "(v >= '2000-01-01 00:00:00')"},
    // SQL Server's LEN leaves out trailing blanks, which Access counts.
    {"Len([w])<=3 Or [w] Is Null", false, "((CHAR_LENGTH(w) <= 3) OR (w IS NULL))",
     "(((LEN(w + N'x') - 1) <= 3) OR (w IS NULL))"},
    // Operators and other functions go by the columns' types, as in queries.
    {"[n]>[v] Mod 2", false, "(n > (v % 2))", "(n > (v % 2))"},
    {">=[n]*2", true, "(v >= (n * 2))", "(v >= (n * 2))"},
    {"[n]/[v]<=1", false, "(((n + 0e0) / (v + 0e0)) <= 1)", "((CAST(n AS float) / CAST(v AS float)) <= 1)"},
    {"Len(Trim([w]))>0 And Left([w],1)<>\"-\"", false, "((CHAR_LENGTH(TRIM(w)) > 0) AND (LEFT(w, 1) <> '-'))",
     "(((LEN(LTRIM(RTRIM(w)) + N'x') - 1) > 0) AND (LEFT(w, 1) <> N'-'))"},
    {"Sum([n])>0", false, nullptr, nullptr},
    {"[w]+1>0", false, nullptr, nullptr},
    {"<Date()", true, nullptr, "(v < CAST(GETDATE() AS date))"},
    // Not translated: other tables, functions and patterns that differ.
    {">=0", false, nullptr, nullptr},
    {"[nope]>1", false, nullptr, nullptr},
    {"Like \"[A-C]*\"", true, nullptr, nullptr},
    {"Like \"#\"", true, nullptr, nullptr},
    {"DCount(\"*\",\"t\")>0", true, nullptr, nullptr},
    {"[t]![w]>0", false, nullptr, nullptr},
    {"Between 1", true, nullptr, nullptr},
};

TEST(AccessValidationRules, becomeConditionsOrAreRefusedWithAReason)
{
    // v and n are whole numbers, w a text.
    const auto typeOf = [](const QString &column) {
        // Names match in whatever case a rule writes them. Any other name, such as nope, is
        // Unknown.
        const QString name = column.toLower();
        return name == QLatin1String("w") ? AccessQueryExpression::Type::Text
               : name == QLatin1String("v") || name == QLatin1String("n") ? AccessQueryExpression::Type::Long
                                                                           : AccessQueryExpression::Type::Unknown;
    };
    // Built on typeOf so that both callbacks agree on which columns exist. An empty name stands
    // for a column that does not, which is why [nope]>1 has to be refused.
    const auto nameOf = [&](const QString &column) {
        return typeOf(column) == AccessQueryExpression::Type::Unknown ? QString() : column.toLower();
    };
    for (const RuleCase &c : ruleCases) {
        for (const DestinationKind dialect : {DestinationKind::MySql, DestinationKind::SqlServer}) {
            // The expectation is chosen per dialect because a rule can be refused by one alone:
            // <Date() translates for SQL Server and not for MySQL.
            const char *expected = dialect == DestinationKind::MySql ? c.mySql : c.sqlServer;
            SCOPED_TRACE(std::string(c.rule) + (dialect == DestinationKind::MySql ? " mysql" : " mssql"));
            QString why;
            // A column's rule passes v as its subject, a table's rule an empty string. The closing
            // Long agrees with what typeOf says of v.
            const std::optional<QString> result =
                    AccessExpression::condition(QString::fromUtf8(c.rule), c.ofColumn ? QStringLiteral("v") : QString(),
                                                nameOf, SqlDialect::of(dialect), &why, typeOf,
                                                AccessQueryExpression::Type::Long);
            if (expected) {
                ASSERT_TRUE(result.has_value()) << why.toStdString();
                EXPECT_EQ(result->toStdString(), expected);
            } else {
                EXPECT_FALSE(result.has_value()) << result->toStdString();
                EXPECT_FALSE(why.isEmpty());
            }
        }
    }
}

} // namespace
