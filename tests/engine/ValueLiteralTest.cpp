// The insert statement of one row and its value literals, in both dialects:
// every literal must read back on the server as the source value.
#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Fields.h"
#include "engine/rows/InsertStatementWriter.h"
#include "engine/dialect/SqlDialect.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// One row and the whole statement expected for it in two dialects. The entries of types and values
// pair up by index. Tests that only need the row, such as NonFiniteDouble, leave the name and both
// statements as "" and check the result themselves.
struct RowCase
{
    // Becomes the last part of the generated test's name, so within the suite it has to be unique
    // and made of characters GoogleTest accepts in a name.
    const char *name;
    // The type does not settle the literal alone: text in an adInteger column that is no number is
    // still written as text, with the N prefix on SQL Server.
    QList<int> types;
    // One column type may be given several kinds of value: an adDate takes a QDateTime, a QDate, a
    // QTime, a count of days or text. QVariant() is written as NULL, while an empty string is
    // written as ''.
    QVariantList values;
    // Both expected statements are UTF-8, the encoding toStdString() yields, so text such as
    // "Umsätze € 漢字" compares byte for byte and prints readably when a test fails.
    const char *mySql;
    const char *sqlServer;
};

// UTC has no daylight saving, so each valid date and time given here exists and is the same on
// whatever machine runs the tests.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Names the columns c0, c1 and so on by position; the tests of refused values look for these names
// in the problem text. Give as many values as types.
Fields rowOf(const QList<int> &types, const QVariantList &values)
{
    QList<ColumnInfo> columns;
    // The last two numbers are the precision and scale. With both at 0 a decimal keeps all its
    // digits: '12345678901234567890.12345678' comes through whole. DecimalDigits sets 38 and 18
    // instead to have digits rounded off.
    for (int i = 0; i < types.size(); ++i)
        columns.append(ColumnInfo{QStringLiteral("c%1").arg(i), types[i], 50, 0, 0});
    Fields fields(columns);
    fields.setValues(values);
    return fields;
}

// Writes the row with a writer that lives only for this call, so its rounding warnings are gone on
// return. Tests that check roundingWarnings() hold a writer of their own and call GetInsertSQL on
// it. The problem may be left null where a test has no use for it.
QString insertOf(DestinationKind kind, const RowCase &c, QString *problem = nullptr)
{
    const InsertStatementWriter writer(SqlDialect::of(kind));
    return writer.GetInsertSQL(rowOf(c.types, c.values), QStringLiteral("customers"), problem);
}

// A NUL inside text reaches a script client as an escape or a character
// call, which the server reads back as NUL; raw, a client refuses it.
TEST(TextLiteral, nulIsNeverWrittenRaw)
{
    // The length 3 is needed: without it fromUtf16 stops at the first NUL and the text would be
    // just "a".
    const QString text = QString::fromUtf16(u"a\0b", 3);
    EXPECT_EQ(SqlDialect::of(DestinationKind::MySql).textLiteral(text), QStringLiteral("'a\\0b'"));
    // On SQL Server the text is cut at the NUL and joined again with +. Joining plain nvarchar
    // pieces cuts the result at 4000 characters; the CAST of the first piece to nvarchar(max)
    // makes the whole chain that type and lifts the limit.
    EXPECT_EQ(SqlDialect::of(DestinationKind::SqlServer).textLiteral(text),
              QStringLiteral("CAST(N'a' AS nvarchar(max))+NCHAR(0)+N'b'"));
}

// Each character that needs care, first, last and beside another, amid text
// that needs none (also beyond ASCII and beside the backslash's code).
TEST(QuotedLiteral, escapesEachCharacterThatNeedsItWhereverItStands)
{
    // Fifteen UTF-16 units, with the length given because of the NUL in the middle. The characters
    // ] and [ have the codes just above and just below the backslash, so a comparison that is off
    // by one would escape them too.
    const QString text = QString::fromUtf16(u"'a\\b]\r\n\0\u00e4''z[\u4e2d'", 15);
    EXPECT_EQ(SqlDialect::of(DestinationKind::MySql).quotedLiteral(text),
              QString::fromUtf16(u"'''a\\\\b]\\r\\n\\0\u00e4''''z[\u4e2d'''"));
    // On SQL Server quotedLiteral only doubles apostrophes: the NUL and line breaks stay raw and
    // there is no N prefix, unlike textLiteral. The length is 21: the 15 units, 4 more for the
    // doubled apostrophes and 2 for the enclosing quotes.
    EXPECT_EQ(SqlDialect::of(DestinationKind::SqlServer).quotedLiteral(text),
              QString::fromUtf16(u"'''a\\b]\r\n\0\u00e4''''z[\u4e2d'''", 21));
    // A null QString gives an empty literal, not the word NULL; in a row NULL comes from a null
    // QVariant.
    EXPECT_EQ(SqlDialect::of(DestinationKind::MySql).quotedLiteral(QString()), QStringLiteral("''"));
}

// Long text is looked over several characters at a time: a character that
// needs care is escaped at every place of it, and nowhere else.
TEST(QuotedLiteral, escapesACharacterThatNeedsItAtEveryPlaceOfALongText)
{
    // The 43 characters are no multiple of 8 or 16, so a step over whole blocks leaves a shorter
    // tail, and the loop below puts the special character there too. The ä, the brackets and the 中
    // must come through unchanged.
    const QString plain = QString::fromUtf16(u"abcdefgh\u00e4jklmnop]rstuvw[yzABCDEFGHIJKLMN\u4e2dPQ");
    // Each entry holds a character and how each dialect writes it. A nullptr means a raw NUL,
    // which a string that ends at its first NUL could not express.
    const struct { char16_t character; const char16_t *mySql; const char16_t *sqlServer; } cases[] = {
            {u'\'', u"''", u"''"}, {u'\\', u"\\\\", u"\\"}, {u'\r', u"\\r", u"\r"},
            {u'\n', u"\\n", u"\n"}, {u'\0', u"\\0", nullptr},
    };
    for (const auto &c : cases) {
        for (qsizetype at = 0; at < plain.size(); ++at) {
            QString text = plain;
            // Replaces the character instead of inserting one, so the length stays 43 and only the
            // position varies.
            text[at] = QChar(c.character);
            // Builds the expected literal from the untouched text around the place. With an
            // apostrophe at 2 it is 'ab''defgh and so on: left(2), the doubled apostrophe, then
            // the text from place 3.
            const auto expected = [&](const char16_t *escape) {
                // The NUL is made as a string of one QChar, because fromUtf16 without a length
                // would return an empty string for it.
                const QString written = escape ? QString::fromUtf16(escape) : QString(QChar(u'\0'));
                return QLatin1Char('\'') + plain.left(at) + written + plain.mid(at + 1) + QLatin1Char('\'');
            };
            EXPECT_EQ(SqlDialect::of(DestinationKind::MySql).quotedLiteral(text), expected(c.mySql)) << at;
            EXPECT_EQ(SqlDialect::of(DestinationKind::SqlServer).quotedLiteral(text), expected(c.sqlServer)) << at;
        }
    }
}

// Needs no state of its own. Each RowCase runs through one test per dialect, so a failure in one
// does not hide the result of the other.
class InsertStatement : public testing::TestWithParam<RowCase> {};

TEST_P(InsertStatement, mySqlStatementOfTheRow)
{
    // The statement and the problem are checked separately because a refused value still yields a
    // complete statement: NaN on MySQL is written as 'NaN' and is reported as well.
    QString problem;
    EXPECT_EQ(insertOf(DestinationKind::MySql, GetParam(), &problem).toStdString(), GetParam().mySql);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
}

// The rows expect SQL Server to differ in four ways: an N before text, 0x before binary data,
// backslashes left single, and line breaks joined in as NCHAR calls. A text that starts with a
// break still begins with CAST(N'' AS nvarchar(max)), so the chain has its type from the first
// piece.
TEST_P(InsertStatement, sqlServerStatementOfTheRow)
{
    QString problem;
    EXPECT_EQ(insertOf(DestinationKind::SqlServer, GetParam(), &problem).toStdString(), GetParam().sqlServer);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
}

using namespace Ado;

// Day numbers count from 1899-12-30. 39877.5 is 39877 days later, 2009-03-05, and half a day,
// 12:00. In -1.25 only the whole part goes backwards: one day back is 1899-12-29, and the .25 is
// added forward as 06:00. A QTime alone falls on day 0, and a QDate alone at midnight. The closing
// lambda turns each row's name into its test's name.
INSTANTIATE_TEST_SUITE_P(
        Rows, InsertStatement,
        testing::Values(
                RowCase{"numberTextAndDateWithTime", {adInteger, adVarWChar, adDate},
                        {1, QStringLiteral("O'Brien"), utc(2009, 3, 5, 14, 30)},
                        "Insert into customers values('1','O''Brien','2009-03-05 14:30:00');",
                        "Insert into customers values('1',N'O''Brien','2009-03-05 14:30:00');"},
                RowCase{"nullValuesAreWrittenUnquoted", {adInteger, adVarWChar, adDate}, {2, QVariant(), QVariant()},
                        "Insert into customers values('2',NULL,NULL);",
                        "Insert into customers values('2',NULL,NULL);"},
                RowCase{"yesAndNo", {adInteger, adBoolean, adBoolean}, {3, true, false},
                        "Insert into customers values('3','1','0');", "Insert into customers values('3','1','0');"},
                RowCase{"yesNoGivenAsNumbers", {adBoolean, adBoolean}, {-1, 0},
                        "Insert into customers values('1','0');", "Insert into customers values('1','0');"},
                RowCase{"emptyTextIsNotNull", {adInteger, adVarWChar, adInteger}, {4, QStringLiteral(""), 5},
                        "Insert into customers values('4','','5');", "Insert into customers values('4',N'','5');"},
                RowCase{"oleObjectKeepsEveryByte", {adInteger, adLongVarBinary},
                        {6, QByteArray::fromHex("00ff10275c")},
                        "Insert into customers values('6',X'00FF10275C');",
                        "Insert into customers values('6',0x00FF10275C);"},
                RowCase{"nullOleObject", {adInteger, adLongVarBinary}, {6, QVariant()},
                        "Insert into customers values('6',NULL);", "Insert into customers values('6',NULL);"},
                RowCase{"emptyBinary", {adBinary, adVarBinary}, {QByteArray(""), QByteArray::fromHex("01")},
                        "Insert into customers values(X'',X'01');", "Insert into customers values(0x,0x01);"},
                RowCase{"twoApostrophes", {adInteger, adVarWChar}, {7, QStringLiteral("''")},
                        "Insert into customers values('7','''''');",
                        "Insert into customers values('7',N'''''');"},
                RowCase{"oneColumn", {adInteger}, {8}, "Insert into customers values('8');",
                        "Insert into customers values('8');"},
                RowCase{"backslashesDoubledOnMySqlOnly", {adLongVarWChar}, {QStringLiteral("C:\\dir\\'x")},
                        "Insert into customers values('C:\\\\dir\\\\''x');",
                        "Insert into customers values(N'C:\\dir\\''x');"},
                RowCase{"lineBreaksEscapedOnMySqlOnly", {adLongVarWChar}, {QStringLiteral("a\r\nb\r\nc\n")},
                        "Insert into customers values('a\\r\\nb\\r\\nc\\n');",
                        "Insert into customers values(CAST(N'a' AS nvarchar(max))+NCHAR(13)+NCHAR(10)+N'b'+NCHAR(13)+NCHAR(10)+N'c'+NCHAR(10));"},
                RowCase{"lineBreakFirstAndQuotesAroundIt", {adLongVarWChar}, {QStringLiteral("\n'x'\r")},
                        "Insert into customers values('\\n''x''\\r');",
                        "Insert into customers values(CAST(N'' AS nvarchar(max))+NCHAR(10)+N'''x'''+NCHAR(13));"},
                RowCase{"extremeWholeNumbers", {adBigInt, adBigInt, adUnsignedBigInt},
                        {std::numeric_limits<qint64>::min(), qint64(-7), std::numeric_limits<quint64>::max()},
                        "Insert into customers values('-9223372036854775808','-7','18446744073709551615');",
                        "Insert into customers values('-9223372036854775808','-7','18446744073709551615');"},
                RowCase{"unicodeText", {adVarWChar}, {QString::fromUtf8("Umsätze € 漢字")},
                        "Insert into customers values('Umsätze € 漢字');",
                        "Insert into customers values(N'Umsätze € 漢字');"},
                RowCase{"guidAsText", {adGUID}, {QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}")},
                        "Insert into customers values('{6F9619FF-8B86-D011-B42D-00C04FC964FF}');",
                        "Insert into customers values(N'{6F9619FF-8B86-D011-B42D-00C04FC964FF}');"},
                RowCase{"lastSecondOfTheCentury", {adDate}, {utc(1999, 12, 31, 23, 59, 59)},
                        "Insert into customers values('1999-12-31 23:59:59');",
                        "Insert into customers values('1999-12-31 23:59:59');"},
                RowCase{"timeOnlyKeepsDayZero", {adDate}, {utc(1899, 12, 30, 14, 30)},
                        "Insert into customers values('1899-12-30 14:30:00');",
                        "Insert into customers values('1899-12-30 14:30:00');"},
                RowCase{"datesOutsideTheUsualRange", {adDate, adDate, adDate},
                        {utc(632, 1, 1), utc(9999, 1, 1), utc(1898, 1, 1, 6)},
                        "Insert into customers values('0632-01-01 00:00:00','9999-01-01 00:00:00','1898-01-01 06:00:00');",
                        "Insert into customers values('0632-01-01 00:00:00','9999-01-01 00:00:00','1898-01-01 06:00:00');"},
                RowCase{"datesGivenOtherwise", {adDate, adDate, adDate, adDate},
                        {QDate(2009, 3, 5), QTime(14, 30), 39877.5, QStringLiteral("2009-03-05 14:30:00")},
                        "Insert into customers values('2009-03-05 00:00:00','1899-12-30 14:30:00','2009-03-05 12:00:00','2009-03-05 14:30:00');",
                        "Insert into customers values('2009-03-05 00:00:00','1899-12-30 14:30:00','2009-03-05 12:00:00','2009-03-05 14:30:00');"},
                RowCase{"negativeDayNumberCountsTheTimeForward", {adDate}, {-1.25},
                        "Insert into customers values('1899-12-29 06:00:00');",
                        "Insert into customers values('1899-12-29 06:00:00');"},
                RowCase{"doublesInShortestRoundTripText", {adDouble, adDouble, adDouble, adDouble, adDouble},
                        {0.1, 1.0 / 3.0, 1e300, -2.5, 5e-324},
                        "Insert into customers values('0.1','0.3333333333333333','1e+300','-2.5','5e-324');",
                        "Insert into customers values('0.1','0.3333333333333333','1e+300','-2.5','5e-324');"},
                RowCase{"singlesInTheirOwnShortestText", {adSingle, adSingle}, {1.1f, -1e-45f},
                        "Insert into customers values('1.1','-1e-45');",
                        "Insert into customers values('1.1','-1e-45');"},
                // 3.4028235e+38 reads as a double beyond the single's range.
                RowCase{"largestSingleInItsExactDoubleText", {adSingle}, {std::numeric_limits<float>::max()},
                        "Insert into customers values('3.4028234663852886e+38');",
                        "Insert into customers values('3.4028234663852886e+38');"},
                RowCase{"currencyAndDecimalKeepEveryDigit", {adCurrency, adNumeric, adDecimal},
                        {QStringLiteral("-12.3400"), QStringLiteral("12345678901234567890.12345678"),
                         QStringLiteral("0.0001")},
                        "Insert into customers values('-12.3400','12345678901234567890.12345678','0.0001');",
                        "Insert into customers values('-12.3400','12345678901234567890.12345678','0.0001');"},
                RowCase{"integersToTheirLimits", {adSmallInt, adBigInt, adUnsignedBigInt, adUnsignedTinyInt},
                        {-32768, std::numeric_limits<qlonglong>::min(), std::numeric_limits<qulonglong>::max(), 255},
                        "Insert into customers values('-32768','-9223372036854775808','18446744073709551615','255');",
                        "Insert into customers values('-32768','-9223372036854775808','18446744073709551615','255');"},
                RowCase{"textThatIsNoNumberInANumberColumnStaysText", {adInteger}, {QStringLiteral("1');drop table x;--")},
                        "Insert into customers values('1'');drop table x;--');",
                        "Insert into customers values(N'1'');drop table x;--');"}),
        [](const testing::TestParamInfo<RowCase> &info) { return std::string(info.param.name); });

// A decimal comma inside a statement would change the value or make it unreadable to the server,
// so numbers must not follow the user's locale.
TEST(InsertStatementNumbers, regionalSettingsDoNotChangeTheDecimalPoint)
{
    // A default-constructed QLocale is a copy of the current default, which makes this the value
    // to restore.
    const QLocale saved;
    // German writes 1234567.25 as 1.234.567,25, so both a decimal comma and grouping dots would
    // show in the result. The whole number 1234567 is in the row to catch grouping by itself.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const RowCase c{"", {adDouble, adSingle, adInteger}, {1234567.25, 0.5f, 1234567}, "", ""};
    const QString statement = insertOf(DestinationKind::MySql, c);
    // The default locale belongs to the whole process. It is put back before the check so that the
    // tests that run later see the old one.
    QLocale::setDefault(saved);
    EXPECT_EQ(statement, QStringLiteral("Insert into customers values('1234567.25','0.5','1234567');"));
}

// One value that cannot be written as its column's type, and the literal that takes its place.
struct UnwritableCase
{
    const char *name;
    // The type of the second column, c1; the test itself puts a plain integer in c0.
    int type;
    QVariant value;
    const char *literal;   // what stands in the value's place
};

class UnwritableValue : public testing::TestWithParam<UnwritableCase> {};

// A value without a literal is named; a number stands as its own name, so
// that the row kept for the user still says what it held.
TEST_P(UnwritableValue, isNamed)
{
    // The writable 9 in front shows that a refused value leaves its neighbour intact, and that the
    // problem names the column at fault, c1, and not just the first.
    const RowCase c{"", {adInteger, GetParam().type}, {9, GetParam().value}, "", ""};
    QString problem;
    EXPECT_EQ(insertOf(DestinationKind::MySql, c, &problem),
              QStringLiteral("Insert into customers values('9',%1);").arg(QLatin1String(GetParam().literal)));
    // Only the column's name is looked for here; the full wording is compared in NonFiniteDouble
    // and in the surrogate tests.
    EXPECT_TRUE(problem.contains(QStringLiteral("c1"))) << problem.toStdString();
}

// Text that is no date leaves an empty literal, while NaN and infinity leave their names in
// quotes.
INSTANTIATE_TEST_SUITE_P(
        Values, UnwritableValue,
        testing::Values(UnwritableCase{"textThatIsNoDate", adDate, QStringLiteral("next Tuesday"), "''"},
                        UnwritableCase{"notANumber", adDouble, std::nan(""), "'NaN'"},
                        UnwritableCase{"infinity", adSingle, std::numeric_limits<float>::infinity(), "'Infinity'"}),
        [](const testing::TestParamInfo<UnwritableCase> &info) { return std::string(info.param.name); });

// NaN and the infinities, in every dialect: the literal the server reads as
// the value, or, where its double has none, the value's name with the
// server named, so that the row is refused.
TEST(NonFiniteDouble, isWrittenWhereTheServerHoldsItAndNamedElsewhere)
{
    // The literals are the whole value list of the row below, in column order. The refusal is the
    // exact problem text, with "" where the dialect accepts all four values.
    struct Case { DestinationKind kind; const char *literals; const char *refusal; };
    // SQLite has no word for infinity, but reads 9e999, a number too large for a double, as
    // infinity. MySQL and SQL Server refuse the infinities as well, yet the expected text speaks
    // of c0 alone: the problem names the first refused value of a row.
    const Case cases[] = {
            {DestinationKind::PostgreSql, "'NaN','Infinity','-Infinity','Infinity'", ""},
            {DestinationKind::Sqlite, "'NaN',9e999,-9e999,9e999", "column c0: NaN is not a number SQLite can hold"},
            {DestinationKind::MySql, "'NaN','Infinity','-Infinity','Infinity'", "column c0: NaN is not a number MySQL can hold"},
            {DestinationKind::SqlServer, "'NaN','Infinity','-Infinity','Infinity'",
             "column c0: NaN is not a number SQL Server can hold"},
    };
    // The last column is a single, to show that its infinity is written just as a double's is.
    const RowCase row{"", {adDouble, adDouble, adDouble, adSingle},
                      {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<float>::infinity()}, "", ""};
    for (const Case &c : cases) {
        QString problem;
        EXPECT_EQ(insertOf(c.kind, row, &problem).toStdString(),
                  std::string("Insert into customers values(") + c.literals + ");");
        EXPECT_EQ(problem.toStdString(), c.refusal);
    }
    // Where NaN is held but an infinity is not, the infinity is named.
    QString problem;
    // NaN came first in the row above and took the message, so the infinity needs a row of its own
    // to be named. Only the problem matters here, and the statement is dropped.
    insertOf(DestinationKind::MySql, RowCase{"", {adDouble}, {-std::numeric_limits<double>::infinity()}, "", ""}, &problem);
    EXPECT_EQ(problem, QStringLiteral("column c0: -Infinity is not a number MySQL can hold"));
}

// A Date/Time keeps its milliseconds in every dialect, and a whole second is
// written as before; a finer part, which the reader hands on as text, is
// rounded to the millisecond and said.
TEST(DateMilliseconds, areKeptInEveryDialectAndAFinerPartIsRoundedAndSaid)
{
    // The values cover the padding of the fraction: 100 ms must be written .100 and 1 ms .001,
    // while a whole second gets no fraction at all. Year 632 is padded to four digits.
    const RowCase row{"", {adDate, adDate, adDate, adDate},
                      {QDateTime(QDate(2098, 10, 12), QTime(21, 14, 15, 997), Qt::UTC),
                       QDateTime(QDate(2001, 1, 11), QTime(1, 11, 21, 100), Qt::UTC), utc(2000, 1, 1),
                       QDateTime(QDate(632, 1, 1), QTime(0, 0, 0, 1), Qt::UTC)}, "", ""};
    for (const DestinationKind kind : {DestinationKind::MySql, DestinationKind::SqlServer, DestinationKind::PostgreSql,
                                       DestinationKind::Sqlite}) {
        QString problem;
        EXPECT_EQ(insertOf(kind, row, &problem), QStringLiteral("Insert into customers values('2098-10-12 21:14:15.997',"
                                                                "'2001-01-11 01:11:21.100','2000-01-01 00:00:00',"
                                                                "'0632-01-01 00:00:00.001');"));
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    }
    // One writer serves both values below, since the count in its warning adds up over the rows it
    // has written.
    const InsertStatementWriter writer(SqlDialect::of(DestinationKind::MySql));
    Fields fields({ColumnInfo{QStringLiteral("When"), adDate, 8, 0, 0}});
    // .1234000 loses its fourth digit and becomes .123. .9995000 is exactly half a millisecond
    // above .999 and rounds up, and the carry runs through seconds, minutes, hours and day into 1
    // July. The carried value keeps its .000, though a QDateTime on a whole second is written
    // without a fraction.
    const struct { const char *stored; const char *written; } finer[] = {
            {"2010-06-30 12:00:00.1234000", "'2010-06-30 12:00:00.123'"},
            {"2010-06-30 23:59:59.9995000", "'2010-07-01 00:00:00.000'"},
    };
    for (const auto &c : finer) {
        fields.setValues({QString::fromLatin1(c.stored)});
        EXPECT_EQ(writer.GetInsertSQL(fields, QStringLiteral("t")).toStdString(),
                  std::string("Insert into t values(") + c.written + ");");
    }
    // One warning covers the column: it counts both values but quotes only the first, with its
    // text before and after.
    EXPECT_EQ(writer.roundingWarnings(),
              QStringList{QStringLiteral("column 'When': 2 values have more fractional digits of a second than the "
                                         "destination keeps (3) and were rounded, first: 2010-06-30 12:00:00.1234000 "
                                         "to 2010-06-30 12:00:00.123")});
}

// ConvDate writes whole seconds and cuts the rest off without rounding: 23:59:59.999 stays
// 23:59:59. A local time is written as its own clock shows it, not converted to UTC, and year 100
// is padded to 0100.
TEST(ConvDate, writesTheDateAndTimeAsTheValueHoldsThem)
{
    EXPECT_EQ(InsertStatementWriter::ConvDate(utc(2009, 3, 5, 14, 30)), QStringLiteral("2009-03-05 14:30:00"));
    EXPECT_EQ(InsertStatementWriter::ConvDate(QDateTime(QDate(2009, 3, 5), QTime(23, 59, 59, 999), Qt::LocalTime)),
              QStringLiteral("2009-03-05 23:59:59"));
    EXPECT_EQ(InsertStatementWriter::ConvDate(utc(100, 1, 1)), QStringLiteral("0100-01-01 00:00:00"));
}

// The writer reckons a date's parts from its milliseconds: it must agree with
// the calendar on every kind of day (month ends, leap days of years that are
// and are not centuries, both sides of 1970 and of day 0) and at both ends of
// a day, from year 1 on; years before it are written as the calendar has them.
TEST(ConvDate, agreesWithTheCalendarOnEveryKindOfDay)
{
    // Takes the year, month and day from QDate, so the expectation does not rest on the arithmetic
    // under test.
    const auto expected = [](const QDateTime &when) {
        const QDate date = when.date();
        return QStringLiteral("%1-%2-%3 %4")
                .arg(date.year(), 4, 10, QLatin1Char('0'))
                .arg(date.month(), 2, 10, QLatin1Char('0'))
                .arg(date.day(), 2, 10, QLatin1Char('0'))
                .arg(when.time().toString(QStringLiteral("HH:mm:ss")));
    };
    const QDate first(1, 1, 1);
    const QDate last(9999, 12, 31);
    QList<QDate> days;
    // A step of 13 days gives about 281,000 days. The calendar repeats after 146097 days, which 13
    // does not divide, so the steps fall on other days in each cycle, and the nearly 25 cycles up
    // to 9999 are enough to meet each day of the cycle at least once.
    for (QDate day = first; day <= last; day = day.addDays(13))
        days.append(day);
    // These years are taken day by day. 100, 1700, 1900 and 2100 are divisible by 100 but are no
    // leap years; 400, 1600 and 2000 are. 1969 and 1970 lie on either side of the zero of the
    // millisecond count, and 1899 holds day 0.
    for (const int year : {1, 4, 100, 400, 1600, 1700, 1899, 1900, 1969, 1970, 2000, 2024, 2100, 9999}) {
        for (QDate day(year, 1, 1); day.year() == year; day = day.addDays(1))
            days.append(day);
    }
    for (const QDate &day : days) {
        // The times at the ends of a day catch wrong rounding before 1970, where the count is
        // negative: 1969-12-31 23:59:59.999 is -1 ms, and a division that rounds towards zero
        // would put it on 1 January 1970.
        for (const QTime &time : {QTime(0, 0), QTime(0, 0, 0, 1), QTime(12, 34, 56, 789), QTime(23, 59, 59, 999)}) {
            const QDateTime when(day, time, Qt::UTC);
            // ASSERT stops at the first mismatch; with more than a million combinations, EXPECT
            // could flood the output if the arithmetic broke.
            ASSERT_EQ(InsertStatementWriter::ConvDate(when), expected(when)) << when.toString(Qt::ISODateWithMs).toStdString();
        }
    }
    // QDate has no year 0, so the year before 1 is -1. The minus sign stands in front of the four
    // padded digits.
    EXPECT_EQ(InsertStatementWriter::ConvDate(utc(-1, 12, 31, 23, 59, 59)), QStringLiteral("-0001-12-31 23:59:59"));
    EXPECT_EQ(InsertStatementWriter::ConvDate(utc(-4713, 1, 2)), QStringLiteral("-4713-01-02 00:00:00"));
}

// Date-times with fractions of a second keep every digit the destination's
// type keeps; a digit beyond it is rounded (a carry reaches the next day),
// and the writer says which column lost digits and how many values.
TEST(FractionalSeconds, keptToTheDestinationsDigitsAndRoundedWithAWarning)
{
    struct Case { const char *stored; const char *mySql; const char *sqlServer; };
    // MySQL keeps six digits and SQL Server seven. .3456789 becomes .345679 on MySQL. .9999995 is
    // exactly half a step above .999999, so it rounds up and carries into 15 June. .1234560 loses
    // only a zero, which is no rounding and is not counted.
    const Case cases[] = {
            {"2021-06-14 22:45:12.3456789", "'2021-06-14 22:45:12.345679'", "'2021-06-14 22:45:12.3456789'"},
            {"2021-06-14 23:59:59.9999995", "'2021-06-15 00:00:00.000000'", "'2021-06-14 23:59:59.9999995'"},
            {"0100-06-14 12:45:00.1234560", "'0100-06-14 12:45:00.123456'", "'0100-06-14 12:45:00.1234560'"},
    };
    for (const DestinationKind kind : {DestinationKind::MySql, DestinationKind::SqlServer}) {
        // Made once per dialect, outside the loop over the cases, so that its warning counts all
        // of them.
        const InsertStatementWriter writer(SqlDialect::of(kind));
        // The final 7 is the number of fractional digits the source column keeps; ConvFieldType
        // below builds the destination's type from this same column.
        ColumnInfo info{QStringLiteral("When"), adDBTimeStamp, 16, 0, 7};
        Fields fields({info});
        for (const Case &c : cases) {
            fields.setValues({QString::fromLatin1(c.stored)});
            QString problem;
            EXPECT_EQ(writer.GetInsertSQL(fields, QStringLiteral("t"), &problem).toStdString(),
                      std::string("Insert into t values(") + (kind == DestinationKind::MySql ? c.mySql : c.sqlServer) + ");");
            // Rounding is not a refusal: the row is written, the problem stays empty and the loss
            // shows only in roundingWarnings().
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        }
        if (kind == DestinationKind::MySql)
            EXPECT_EQ(writer.roundingWarnings(),
                      QStringList{QStringLiteral("column 'When': 2 values have more fractional digits of a second than "
                                                 "the destination keeps (6) and were rounded, first: 2021-06-14 "
                                                 "22:45:12.3456789 to 2021-06-14 22:45:12.345679")});
        else
            EXPECT_TRUE(writer.roundingWarnings().isEmpty());
        // The column's type must have room for the digits the literals carry. A MySQL datetime
        // without a precision keeps no fraction at all, so the (6) matters as much as the digits
        // in the literal.
        EXPECT_EQ(SqlDialect::of(kind).ConvFieldType(fields.item(0)),
                  kind == DestinationKind::MySql ? QStringLiteral("datetime(6)") : QStringLiteral("datetime2(7)"));
    }
}

// A -0 where the destination keeps only 0: written as 0 and named, each
// column once with its count; kept where the destination keeps it.
TEST(NegativeZero, isWrittenAsZeroAndNamedWhereTheDestinationKeepsNoSign)
{
    for (const DestinationKind kind : {DestinationKind::MySql, DestinationKind::Sqlite, DestinationKind::PostgreSql,
                                       DestinationKind::SqlServer}) {
        SCOPED_TRACE(int(kind));
        const InsertStatementWriter writer(SqlDialect::of(kind));
        // A double and a single, so that both paths for floating-point values are checked and the
        // warnings can be told apart by column.
        Fields fields({ColumnInfo{QStringLiteral("Amount"), adDouble, 8, 15, 0},
                       ColumnInfo{QStringLiteral("Share"), adSingle, 4, 7, 0}});
        QString problem;
        // The f suffix keeps the second value a float inside its QVariant.
        fields.setValues({-0.0, QVariant(-0.0f)});
        const QString negative = writer.GetInsertSQL(fields, QStringLiteral("t"), &problem);
        // Amount is -0 again but Share is not, so the warnings must count 2 for one column and 1
        // for the other.
        fields.setValues({-0.0, QVariant(0.5f)});
        writer.GetInsertSQL(fields, QStringLiteral("t"), &problem);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        // The dialect's own answer chooses which outcome is expected; the two checks after the
        // loop fix that answer for MySQL and SQLite, which this branch alone would not.
        if (SqlDialect::of(kind).keepsNegativeZero()) {
            EXPECT_TRUE(negative.contains(QLatin1String("-0"))) << negative.toStdString();
            EXPECT_TRUE(writer.roundingWarnings().isEmpty());
        } else {
            // Nothing else in the statement has a minus sign, so finding one means a zero kept its
            // sign.
            EXPECT_FALSE(negative.contains(QLatin1Char('-'))) << negative.toStdString();
            // The warnings come in column order, one line for each column.
            EXPECT_EQ(writer.roundingWarnings(),
                      (QStringList{QStringLiteral("column 'Amount': 2 values are -0, which the destination keeps as 0, "
                                                  "without the sign"),
                                   QStringLiteral("column 'Share': 1 values are -0, which the destination keeps as 0, "
                                                  "without the sign")}));
        }
    }
    EXPECT_FALSE(SqlDialect::of(DestinationKind::MySql).keepsNegativeZero());
    EXPECT_FALSE(SqlDialect::of(DestinationKind::Sqlite).keepsNegativeZero());
}

// With six digits kept, .9999999 rounds up, and the carry would reach year 10000. The value is
// refused, and the message quotes the text as stored, not the rounded one. SQL Server keeps all
// seven digits and would have nothing to carry, so the test uses MySQL.
TEST(FractionalSeconds, aCarryPastTheLastYearHasNoLiteral)
{
    const InsertStatementWriter writer(SqlDialect::of(DestinationKind::MySql));
    Fields fields({ColumnInfo{QStringLiteral("When"), adDBTimeStamp, 16, 0, 7}});
    fields.setValues({QStringLiteral("9999-12-31 23:59:59.9999999")});
    QString problem;
    writer.GetInsertSQL(fields, QStringLiteral("t"), &problem);
    EXPECT_EQ(problem, QStringLiteral("column When: '9999-12-31 23:59:59.9999999' is not a date"));
}

// UTF-8 has no form for half a surrogate pair: such text is named as a value
// without a literal, never written as a replacement character; whole pairs
// (an emoji) are written as they are.
TEST(TextLiteral, aLoneSurrogateHasNoLiteral)
{
    // Characters are counted from 1, so the half after "ab" stands at 3. Two halves in the wrong
    // order are not a pair, and the first of them is the one named. The last text holds a whole
    // pair and must pass.
    const struct { QString text; const char *problem; } cases[] = {
            {QString::fromUtf16(u"ab\xD83D", 3), "column c0: the text holds a lone UTF-16 surrogate (U+d83d at character 3), which UTF-8 cannot hold"},
            {QString::fromUtf16(u"\xDE00x", 2), "column c0: the text holds a lone UTF-16 surrogate (U+de00 at character 1), which UTF-8 cannot hold"},
            {QString::fromUtf16(u"\xDE00\xD83D", 2), "column c0: the text holds a lone UTF-16 surrogate (U+de00 at character 1), which UTF-8 cannot hold"},
            {QString::fromUtf8("ok \xF0\x9F\x98\x80"), ""},
    };
    for (const DestinationKind kind : {DestinationKind::MySql, DestinationKind::SqlServer}) {
        for (const auto &c : cases) {
            QString problem;
            const QString sql = insertOf(kind, RowCase{"", {adVarWChar}, {c.text}, "", ""}, &problem);
            EXPECT_EQ(problem.toStdString(), c.problem);
            // A refused text leaves '' in its place, so no part of it reaches the statement. An
            // accepted one must appear unchanged, and contains() allows for the N that SQL Server
            // puts before the literal.
            if (*c.problem)
                EXPECT_EQ(sql, QStringLiteral("Insert into customers values('');"));
            else
                EXPECT_TRUE(sql.contains(c.text)) << sql.toStdString();
        }
    }
}

// PostgreSQL reads a backslash as an escape only in E'...': a literal that
// holds an escape is one, whether a value's or a catalogue lookup's, and one
// that holds none stays plain.
TEST(QuotedLiteral, onPostgreSqlAnEscapeIsWrittenOnlyInAnEscapeString)
{
    const SqlDialect &postgreSql = SqlDialect::of(DestinationKind::PostgreSql);
    // Doubling an apostrophe is not a backslash escape, so 'it''s' stays plain. A backslash or a
    // line break needs one, and the literal then starts with E.
    const struct { QString text; const char *literal; } cases[] = {
            {QStringLiteral("plain_name"), "'plain_name'"},
            {QStringLiteral("it's"), "'it''s'"},
            {QStringLiteral("back\\slash"), "E'back\\\\slash'"},
            {QStringLiteral("line\nbreak"), "E'line\\nbreak'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(postgreSql.quotedLiteral(c.text).toStdString(), c.literal);
        // The lookup must use the same literal: under standard-conforming strings a plain
        // 'back\\slash' holds two backslashes and would look for another database.
        EXPECT_EQ(postgreSql.databaseExistsQuery(c.text).toStdString(),
                  std::string("SELECT 1 FROM pg_database WHERE datname = ") + c.literal);
    }
    EXPECT_EQ(postgreSql.textLiteral(QStringLiteral("back\\slash")).toStdString(), "E'back\\\\slash'");
}

// PostgreSQL text cannot hold U+0000: a value with one has no literal, and
// is named with where the NUL stands, never written as an escape that the
// digits after it would turn into another character.
TEST(TextLiteral, aNulHasNoLiteralOnPostgreSql)
{
    // The literal is in two parts because "\012" in one piece would be a single octal escape, a
    // line feed. Escapes are read before adjacent literals are joined, which leaves four units: a,
    // NUL, 1 and 2.
    const QString text = QString::fromUtf16(u"a\0" u"12", 4);
    QString problem;
    insertOf(DestinationKind::PostgreSql, RowCase{"", {adVarWChar}, {text}, "", ""}, &problem);
    EXPECT_EQ(problem.toStdString(), "column c0: the text holds a NUL (at character 2), which PostgreSQL text cannot hold");
    for (const DestinationKind kind : {DestinationKind::MySql, DestinationKind::SqlServer, DestinationKind::Sqlite}) {
        // Cleared so that words left from an earlier dialect cannot be taken for this one's.
        problem.clear();
        insertOf(kind, RowCase{"", {adVarWChar}, {text}, "", ""}, &problem);
        EXPECT_EQ(problem.toStdString(), "");
    }
}

// Long text is looked over several characters at a time: half a pair is
// found at every place, a whole pair at any place is written.
TEST(TextLiteral, aLoneSurrogateIsFoundAtEveryPlaceOfALongText)
{
    const QString plain(40, QLatin1Char('x'));
    for (qsizetype at = 0; at < plain.size(); ++at) {
        // Each half is tried by itself: a high one with no low one after it, and a low one with no
        // high one before it.
        for (const char16_t half : {u'\xD83D', u'\xDE00'}) {
            QString text = plain;
            text[at] = QChar(half);
            QString problem;
            insertOf(DestinationKind::MySql, RowCase{"", {adVarWChar}, {text}, "", ""}, &problem);
            // The closing parenthesis is part of the search, so "at character 1)" does not match a
            // message about character 12.
            EXPECT_TRUE(problem.contains(QStringLiteral("at character %1)").arg(at + 1))) << problem.toStdString();
        }
        // A pair takes two units, so the last place has no room for one. The run also puts pairs
        // across the edge of a block, such as at 7 and 8 for blocks of eight, where a check of one
        // block alone would see two lone halves.
        if (at + 1 < plain.size()) {
            QString text = plain;
            text[at] = QChar(u'\xD83D');
            text[at + 1] = QChar(u'\xDE00');
            QString problem;
            const QString sql = insertOf(DestinationKind::MySql, RowCase{"", {adVarWChar}, {text}, "", ""}, &problem);
            EXPECT_TRUE(problem.isEmpty()) << at << problem.toStdString();
            EXPECT_TRUE(sql.contains(text)) << at;
        }
    }
}

// A decimal with more decimals than its column keeps is rounded half away
// from zero (a carry reaches the whole digits) and counted in a warning; one
// with more whole digits than the column keeps has no literal.
TEST(DecimalDigits, roundedToTheColumnsScaleWithAWarning)
{
    // Eighteen decimals are kept. In -0.0784734499180612994241100748 the nineteenth is 4, so the
    // rest is dropped. 0.0000000000000000005 has a 5 there and rounds up to the smallest step, and
    // nineteen nines carry to -1. An empty literal marks a value to be refused: twenty whole
    // digits fit, but the carry makes twenty-one of the first, and the second has twenty-one to
    // begin with.
    const struct { const char *value; const char *literal; } cases[] = {
            {"50.325000", "'50.325000'"},
            {"-0.0784734499180612994241100748", "'-0.078473449918061299'"},
            {"0.0000000000000000005", "'0.000000000000000001'"},
            {"-0.9999999999999999999", "'-1.000000000000000000'"},
            {"99999999999999999999.9999999999999999999", ""},
            {"123456789012345678901", ""},
    };
    for (const DestinationKind kind : {DestinationKind::MySql, DestinationKind::SqlServer}) {
        const InsertStatementWriter writer(SqlDialect::of(kind));
        // Precision 38 and scale 18 leave 38 - 18 = 20 digits before the point.
        Fields fields({ColumnInfo{QStringLiteral("Ratio"), adNumeric, 19, 38, 18}});
        for (const auto &c : cases) {
            fields.setValues({QString::fromLatin1(c.value)});
            QString problem;
            const QString sql = writer.GetInsertSQL(fields, QStringLiteral("t"), &problem);
            // For a refused value only the message is compared: it quotes the source text in full
            // and names the type it does not fit.
            if (*c.literal) {
                EXPECT_EQ(sql.toStdString(), std::string("Insert into t values(") + c.literal + ");");
                EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
            } else {
                EXPECT_EQ(problem.toStdString(), std::string("column Ratio: ") + c.value + " does not fit decimal(38,18)");
            }
        }
        // Three of the six values are counted. 50.325000 lost nothing, and the two refused values
        // are left out, though one of them also had more than 18 decimals.
        EXPECT_EQ(writer.roundingWarnings(),
                  QStringList{QStringLiteral("column 'Ratio': 3 values have more decimals than the destination keeps "
                                             "(18) and were rounded, first: -0.0784734499180612994241100748 to "
                                             "-0.078473449918061299")});
    }
}

} // namespace
