// Destination names: each is one the server keeps whole, as it counts a
// name's length (PostgreSQL in UTF-8 bytes, MySQL and SQL Server in
// characters), holding every character the server can hold in a name; a name
// changed to get there ends in '_' and eight hexadecimal digits of its source
// name's SHA-256, so that names cut or changed alike stay apart; and names
// that would still meet without regard to case get names of their own.
#include "engine/dialect/DestinationNames.h"
#include "engine/dialect/SqlDialect.h"

#include "QtPrinters.h"
#include "TestParamName.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The suffix the README states: '_' and the first eight hexadecimal digits
// of the SHA-256 of the source name's UTF-8.
QString suffix(const QString &sourceName)
{
    return QLatin1Char('_')
            + QString::fromLatin1(QCryptographicHash::hash(sourceName.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
}

QString repeated(const char *text, int times)
{
    return QString::fromUtf8(text).repeated(times);
}

struct NameCase
{
    const char *what;
    DestinationKind kind;
    QString source;
    QString expected;   // empty: the source name in lower case, unchanged
    const char *reason; // a part of the reason the log gives; nullptr when unchanged
};

class DestinationName : public testing::TestWithParam<NameCase> {};

TEST_P(DestinationName, isWhatTheServerKeepsWhole)
{
    const NameCase &c = GetParam();
    const SqlDialect &dialect = SqlDialect::of(c.kind);
    const QString expected = c.expected.isEmpty() ? c.source.toLower() : c.expected;
    EXPECT_EQ(dialect.destinationName(c.source), expected);
    const QString why = dialect.nameChange(c.source);
    if (c.reason)
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << why.toStdString();
    else
        EXPECT_EQ(why, QString());
    // Whatever the name, it is one the server takes as it stands.
    EXPECT_EQ(dialect.nameRefusal(dialect.destinationName(c.source)), QString());
}

const QString cyrillic32 = repeated("ж", 32);   // 32 characters, 64 bytes
const QString lineBreaks = QStringLiteral("t\r\nGO\r\nDROP TABLE y;\r\nGO\r\n--");
const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
const QString grinning = QString::fromUtf8("Sales 😀");

INSTANTIATE_TEST_SUITE_P(
        Cases, DestinationName,
        testing::Values(
                // Limits, as each server counts them.
                NameCase{"postgreSqlKeeps63Bytes", DestinationKind::PostgreSql, QString(63, u'a'), {}, nullptr},
                NameCase{"postgreSqlCuts64Bytes", DestinationKind::PostgreSql, QString(64, u'a'),
                         QString(54, u'a') + suffix(QString(64, u'a')), "PostgreSQL takes names of at most 63 bytes"},
                NameCase{"postgreSqlCountsBytesNotCharacters", DestinationKind::PostgreSql, cyrillic32,
                         repeated("ж", 27) + suffix(cyrillic32), "63 bytes"},
                NameCase{"postgreSqlKeeps31CyrillicAndOne", DestinationKind::PostgreSql,
                         repeated("ж", 31) + QLatin1Char('a'), {}, nullptr},
                NameCase{"mySqlKeeps64Characters", DestinationKind::MySql, repeated("ж", 64), {}, nullptr},
                NameCase{"mySqlCuts65Characters", DestinationKind::MySql, QString(65, u'b'),
                         QString(55, u'b') + suffix(QString(65, u'b')), "MySQL takes names of at most 64 characters"},
                NameCase{"sqlServerKeeps128Characters", DestinationKind::SqlServer, QString(128, u'c'), {}, nullptr},
                NameCase{"sqlServerCuts129Characters", DestinationKind::SqlServer, QString(129, u'c'),
                         QString(119, u'c') + suffix(QString(129, u'c')), "128 characters"},
                NameCase{"sqliteHasNoLimit", DestinationKind::Sqlite, QString(300, u'd'), {}, nullptr},
                // Characters outside the Basic Multilingual Plane.
                NameCase{"postgreSqlKeepsAnEmoji", DestinationKind::PostgreSql, grinning, {}, nullptr},
                NameCase{"sqliteKeepsAnEmoji", DestinationKind::Sqlite, grinning, {}, nullptr},
                NameCase{"sqlServerKeepsAnEmoji", DestinationKind::SqlServer, grinning, {}, nullptr},
                NameCase{"mySqlReplacesAnEmoji", DestinationKind::MySql, grinning,
                         QStringLiteral("sales _") + suffix(grinning), "outside the Basic Multilingual Plane"},
                NameCase{"mySqlCutsAfterAnEmojiAtTheLimit", DestinationKind::MySql,
                         QString(63, u'e') + QString::fromUtf8("😀"),
                         QString(55, u'e') + suffix(QString(63, u'e') + QString::fromUtf8("😀")),
                         "outside the Basic Multilingual Plane"},
                NameCase{"postgreSqlNeverCutsWithinACharacter", DestinationKind::PostgreSql,
                         QString(53, u'f') + QString::fromUtf8("😀😀😀"),
                         QString(53, u'f') + suffix(QString(53, u'f') + QString::fromUtf8("😀😀😀")), "63 bytes"},
                // NUL and line breaks, in every dialect.
                NameCase{"nulOnPostgreSql", DestinationKind::PostgreSql, withNul, QStringLiteral("a_b") + suffix(withNul),
                         "NUL"},
                NameCase{"nulOnMySql", DestinationKind::MySql, withNul, QStringLiteral("a_b") + suffix(withNul), "NUL"},
                NameCase{"nulOnSqlite", DestinationKind::Sqlite, withNul, QStringLiteral("a_b") + suffix(withNul), "NUL"},
                NameCase{"lineBreaksOnSqlServer", DestinationKind::SqlServer, lineBreaks,
                         QStringLiteral("t__go__drop table y;__go__--") + suffix(lineBreaks), "line break"},
                NameCase{"lineBreaksOnPostgreSql", DestinationKind::PostgreSql, lineBreaks,
                         QStringLiteral("t__go__drop table y;__go__--") + suffix(lineBreaks), "line break"},
                NameCase{"loneLineFeedOnMySql", DestinationKind::MySql, QStringLiteral("a\nb"),
                         QStringLiteral("a_b") + suffix(QStringLiteral("a\nb")), "line break"},
                // Blanks at the end.
                NameCase{"mySqlRefusesTrailingBlanks", DestinationKind::MySql, QStringLiteral("Name  "),
                         QStringLiteral("name") + suffix(QStringLiteral("Name  ")), "MySQL keeps no blank at the end"},
                NameCase{"sqlServerDropsTrailingBlanks", DestinationKind::SqlServer, QStringLiteral("Name "),
                         QStringLiteral("name") + suffix(QStringLiteral("Name ")), "SQL Server keeps no blank at the end"},
                NameCase{"postgreSqlKeepsTrailingBlanks", DestinationKind::PostgreSql, QStringLiteral("Name "), {},
                         nullptr},
                NameCase{"leadingBlanksStay", DestinationKind::MySql, QStringLiteral(" lead space"), {}, nullptr},
                // Quotes and other characters a quoted name holds stay.
                NameCase{"quotesStay", DestinationKind::MySql, QStringLiteral("x'); DROP TABLE victim; --"), {}, nullptr}),
        [](const testing::TestParamInfo<NameCase> &info) { return TestParamName::of(info.param.what); });

TEST(DestinationNames, namesCutAlikeStayApart)
{
    const QString first = QString(66, u'L') + QStringLiteral("_first");
    const QString second = QString(66, u'L') + QStringLiteral("_second");
    for (DestinationKind kind : {DestinationKind::PostgreSql, DestinationKind::MySql}) {
        const SqlDialect &dialect = SqlDialect::of(kind);
        EXPECT_NE(dialect.destinationName(first), dialect.destinationName(second));
    }
    // Two names MySQL can hold only with '_' for their emoji.
    const SqlDialect &mySql = SqlDialect::of(DestinationKind::MySql);
    EXPECT_NE(mySql.destinationName(QString::fromUtf8("Sales 😀")), mySql.destinationName(QString::fromUtf8("Sales 😁")));
}

TEST(DestinationNames, namesThatMeetWithoutRegardToCaseGetNamesOfTheirOwn)
{
    const auto names = std::make_shared<DestinationNames>();
    const SqlDialect dialect = SqlDialect::of(DestinationKind::SqlServer, SqlDialect::NameCase::AsInSource).withNames(names);
    names->add(dialect, {QStringLiteral("Sales"), QStringLiteral("Orders"), QStringLiteral("SALES"), QStringLiteral("sales")});
    // The first keeps its name; each later one takes the suffix of its own.
    EXPECT_EQ(dialect.destinationName(QStringLiteral("Sales")), QStringLiteral("Sales"));
    EXPECT_EQ(dialect.destinationName(QStringLiteral("Orders")), QStringLiteral("Orders"));
    EXPECT_EQ(dialect.destinationName(QStringLiteral("SALES")), QStringLiteral("SALES") + suffix(QStringLiteral("SALES")));
    EXPECT_EQ(dialect.destinationName(QStringLiteral("sales")), QStringLiteral("sales") + suffix(QStringLiteral("sales")));
    EXPECT_EQ(dialect.nameChange(QStringLiteral("Sales")), QString());
    EXPECT_TRUE(dialect.nameChange(QStringLiteral("SALES")).contains(QLatin1String("it would meet 'Sales' there")))
            << dialect.nameChange(QStringLiteral("SALES")).toStdString();
}

TEST(DestinationNames, aNameMadeToLookLikeAChangedOneStillGetsItsOwn)
{
    const QString longName = QString(70, u'a');
    const SqlDialect &plain = SqlDialect::of(DestinationKind::PostgreSql);
    // A source name that is already what the long one becomes.
    const QString lookAlike = plain.destinationName(longName);
    const auto names = std::make_shared<DestinationNames>();
    const SqlDialect dialect = plain.withNames(names);
    names->add(dialect, {lookAlike, longName});
    EXPECT_EQ(dialect.destinationName(lookAlike), lookAlike);
    EXPECT_NE(dialect.destinationName(longName), lookAlike);
    EXPECT_EQ(dialect.nameRefusal(dialect.destinationName(longName)), QString());
}

TEST(DestinationNames, columnsMeetOnlyTheColumnsOfTheirTable)
{
    const auto names = std::make_shared<DestinationNames>();
    const SqlDialect dialect = SqlDialect::of(DestinationKind::MySql).withNames(names);
    names->addColumns(dialect, QStringLiteral("T"), {QStringLiteral("ID"), QStringLiteral("Code"), QStringLiteral("id")});
    names->addColumns(dialect, QStringLiteral("U"), {QStringLiteral("id")});
    EXPECT_EQ(dialect.columnName(QStringLiteral("T"), QStringLiteral("ID")), QStringLiteral("id"));
    EXPECT_EQ(dialect.columnName(QStringLiteral("T"), QStringLiteral("id")), QStringLiteral("id") + suffix(QStringLiteral("id")));
    EXPECT_EQ(dialect.columnName(QStringLiteral("U"), QStringLiteral("id")), QStringLiteral("id"));
    EXPECT_TRUE(dialect.columnNameChange(QStringLiteral("T"), QStringLiteral("id")).contains(QLatin1String("column 'ID'")));
    EXPECT_EQ(dialect.columnNameChange(QStringLiteral("U"), QStringLiteral("id")), QString());
}

TEST(DestinationNames, indexAndConstraintNamesAreFittedToo)
{
    const SqlDialect &postgreSql = SqlDialect::of(DestinationKind::PostgreSql);
    const QString table = postgreSql.destinationName(QString(66, u'L') + QStringLiteral("_first"));
    const QString other = postgreSql.destinationName(QString(66, u'L') + QStringLiteral("_second"));
    const QString index = postgreSql.indexName(table, QStringLiteral("PrimaryKey"));
    EXPECT_LE(index.toUtf8().size(), 63);
    EXPECT_NE(index, postgreSql.indexName(other, QStringLiteral("PrimaryKey")));
    // A short name stays as it was.
    EXPECT_EQ(postgreSql.indexName(QStringLiteral("orders"), QStringLiteral("PrimaryKey")),
              QStringLiteral("\"orders_PrimaryKey\""));
}

} // namespace
