// Names in statements: plain identifiers stand as they are, every other name
// and every reserved word is quoted, so no source name can change what a
// statement does.
#include "engine/dialect/SqlDialect.h"

#include "QtPrinters.h"

#include "TestParamName.h"

#include <gtest/gtest.h>

namespace {

// Pairs one source name with the exact text each dialect must write for it. The two expectations
// stand side by side because the dialects reserve different words: user is bracketed for SQL
// Server only, interval is backquoted for MySQL only.
struct NameCase
{
    const char *name;
    const char *mySql;
    const char *sqlServer;
};

class QuotedName : public testing::TestWithParam<NameCase> {};

// A backquote inside the name is doubled, so a`b comes out as `a``b`, while the bracket in a]b
// needs nothing but the surrounding backquotes. Both conversions go through UTF-8, so umsätze is
// compared byte for byte.
TEST_P(QuotedName, mySqlQuotesWithBackquotes)
{
    EXPECT_EQ(SqlDialect::of(DestinationKind::MySql).quoteIdentifier(QString::fromUtf8(GetParam().name)).toStdString(),
              GetParam().mySql);
}

// Here the closing bracket is the character to double: a]b becomes [a]]b], and a`b is merely put
// in brackets.
TEST_P(QuotedName, sqlServerQuotesWithBrackets)
{
    EXPECT_EQ(SqlDialect::of(DestinationKind::SqlServer).quoteIdentifier(QString::fromUtf8(GetParam().name)).toStdString(),
              GetParam().sqlServer);
}

// order and Order are both quoted, so reserved words are found whatever their case, and the name
// keeps its own case. 1st is quoted for its leading digit, while Customer_ID2 may end in one.
// TestParamName::of makes the test names, because GoogleTest does not accept spaces or punctuation
// in them.
INSTANTIATE_TEST_SUITE_P(
        Names, QuotedName,
        testing::Values(NameCase{"customers", "customers", "customers"},
                        NameCase{"Customer_ID2", "Customer_ID2", "Customer_ID2"},
                        NameCase{"_x", "_x", "_x"},
                        NameCase{"date", "date", "date"},
                        NameCase{"order details", "`order details`", "[order details]"},
                        NameCase{"order", "`order`", "[order]"},
                        NameCase{"Order", "`Order`", "[Order]"},
                        NameCase{"key", "`key`", "[key]"},
                        NameCase{"desc", "`desc`", "[desc]"},
                        NameCase{"user", "user", "[user]"},
                        NameCase{"interval", "`interval`", "interval"},
                        NameCase{"1st", "`1st`", "[1st]"},
                        NameCase{"umsätze", "`umsätze`", "[umsätze]"},
                        NameCase{"a]b", "`a]b`", "[a]]b]"},
                        NameCase{"a`b", "`a``b`", "[a`b]"},
                        NameCase{"x; drop table y", "`x; drop table y`", "[x; drop table y]"},
                        NameCase{"e-mail", "`e-mail`", "[e-mail]"}),
                         [](const testing::TestParamInfo<NameCase> &info) { return TestParamName::of(info.param.name); });

TEST(DatabaseStatements, plainNamesKeepTheirTexts)
{
    // The name stands twice in the SQL Server statement, once as a string and once as an
    // identifier. The comparison is exact, down to the two spaces before create.
    const QString name = QStringLiteral("test");
    EXPECT_EQ(SqlDialect::of(DestinationKind::SqlServer).createDatabaseStatement(name),
              QStringLiteral("if not exists(select * from sys.databases where name = 'test')  create database test"));
    EXPECT_EQ(SqlDialect::of(DestinationKind::MySql).createDatabaseStatement(name),
              QStringLiteral("CREATE DATABASE IF NOT EXISTS test CHARACTER SET utf8mb4"));
    EXPECT_EQ(SqlDialect::of(DestinationKind::SqlServer).selectDatabaseStatement(name), QStringLiteral("USE test;"));
    EXPECT_EQ(SqlDialect::of(DestinationKind::MySql).selectDatabaseStatement(name), QStringLiteral("USE test;"));
}

TEST(DatabaseStatements, otherNamesAreQuotedInEveryPlace)
{
    // The apostrophe is doubled only in the string and the bracket only in the identifier, which
    // therefore ends in ]]]: two for the name's own bracket and one that closes. %1 and %2 must
    // survive, as a later QString::arg call would fill them in.
    const QString name = QStringLiteral("it's %1 %2]");
    EXPECT_EQ(SqlDialect::of(DestinationKind::SqlServer).createDatabaseStatement(name),
              QStringLiteral("if not exists(select * from sys.databases where name = 'it''s %1 %2]')  create database [it's %1 %2]]]"));
    EXPECT_EQ(SqlDialect::of(DestinationKind::MySql).createDatabaseStatement(name),
              QStringLiteral("CREATE DATABASE IF NOT EXISTS `it's %1 %2]` CHARACTER SET utf8mb4"));
    // A name beyond ASCII gets the N prefix, without which SQL Server would read the string in the
    // database's code page.
    EXPECT_EQ(SqlDialect::of(DestinationKind::SqlServer).createDatabaseStatement(QString::fromUtf8("Müller")),
              QString::fromUtf8("if not exists(select * from sys.databases where name = N'Müller')  create database [Müller]"));
}

} // namespace
