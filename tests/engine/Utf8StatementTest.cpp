// A row's insert statement built as UTF-8 bytes is, byte for byte, the UTF-8
// of the statement built as text, in every dialect: the same literals, the
// same refusals with the same words, the same roundings noted once.
#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Fields.h"
#include "engine/core/DestinationKindName.h"
#include "engine/rows/InsertStatementWriter.h"
#include "engine/dialect/SqlDialect.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

namespace {

using namespace Ado;

const DestinationKind everyKind[] = {DestinationKind::SqlServer, DestinationKind::MySql, DestinationKind::PostgreSql,
                                     DestinationKind::Sqlite};

QString kindName(DestinationKind kind)
{
    return DestinationKindName::listed(kind);
}

Fields rowOf(const QList<ColumnInfo> &columns, const QVariantList &values)
{
    Fields fields(columns);
    fields.setValues(values);
    return fields;
}

QList<ColumnInfo> columnsOf(const QList<int> &types)
{
    QList<ColumnInfo> columns;
    for (int i = 0; i < types.size(); ++i)
        columns.append(ColumnInfo{QStringLiteral("c%1").arg(i), types[i], 50, 0, 0});
    return columns;
}

// Writes the row both ways with writers of their own and compares.
void expectSameBothWays(DestinationKind kind, const Fields &fields, const QString &table = QStringLiteral("t"))
{
    const InsertStatementWriter textWriter(SqlDialect::of(kind));
    const InsertStatementWriter byteWriter(SqlDialect::of(kind));
    QString textProblem;
    QString byteProblem;
    const QString text = textWriter.GetInsertSQL(fields, table, &textProblem);
    const QByteArray bytes = byteWriter.insertUtf8(fields, table, &byteProblem).toByteArray();
    EXPECT_EQ(bytes, text.toUtf8()) << kindName(kind).toStdString() << ": " << text.toStdString();
    EXPECT_EQ(byteProblem, textProblem) << kindName(kind).toStdString();
    EXPECT_EQ(byteWriter.insertText(fields, table), text) << kindName(kind).toStdString();
}

struct Row
{
    const char *name;
    QList<int> types;
    QVariantList values;
};

class Utf8Statement : public testing::TestWithParam<Row> {};

TEST_P(Utf8Statement, isTheUtf8OfTheStatementsTextInEveryDialect)
{
    const Fields fields = rowOf(columnsOf(GetParam().types), GetParam().values);
    for (const DestinationKind kind : everyKind)
        expectSameBothWays(kind, fields);
}

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

INSTANTIATE_TEST_SUITE_P(
        Rows, Utf8Statement,
        testing::Values(
                Row{"textNumberAndDate", {adInteger, adVarWChar, adDate}, {1, QStringLiteral("O'Brien"), utc(2009, 3, 5, 14, 30)}},
                Row{"nulls", {adInteger, adVarWChar, adDate, adLongVarBinary}, {QVariant(), QVariant(), QVariant(), QVariant()}},
                Row{"yesAndNo", {adBoolean, adBoolean, adBoolean}, {true, false, -1}},
                Row{"binaries", {adLongVarBinary, adBinary, adVarBinary}, {QByteArray::fromHex("00ff10275c"), QByteArray(""), QByteArray(300, '\xAB')}},
                Row{"escapesAndLineBreaks", {adLongVarWChar, adLongVarWChar, adLongVarWChar},
                    {QStringLiteral("C:\\dir\\'x"), QStringLiteral("a\r\nb\r\nc\n"), QString::fromUtf16(u"\n'x'\r\0z", 7)}},
                Row{"textBeyondAscii", {adVarWChar, adVarWChar, adLongVarWChar},
                    {QString::fromUtf8("Umsätze € 漢字"), QString::fromUtf8("ok \xF0\x9F\x98\x80 \xF0\x9F\x98\x80"),
                     QString::fromUtf8("Ζωή ήταν ωραία — «Αθήνα» 'Ελλάδα' \\ 東京都 ЁЖИК")}},
                Row{"wholeNumbers", {adSmallInt, adBigInt, adUnsignedBigInt, adUnsignedTinyInt, adInteger},
                    {-32768, std::numeric_limits<qlonglong>::min(), std::numeric_limits<qulonglong>::max(), 255, 2147483647}},
                Row{"doublesAndSingles", {adDouble, adDouble, adDouble, adSingle, adSingle},
                    {0.1, 1.0 / 3.0, 5e-324, 1.1f, std::numeric_limits<float>::max()}},
                Row{"currencyAndDecimals", {adCurrency, adNumeric, adDecimal},
                    {QStringLiteral("-12.3400"), QStringLiteral("12345678901234567890.12345678"), QStringLiteral("0.0001")}},
                Row{"datesOfEveryForm", {adDate, adDate, adDate, adDate, adDBDate, adDBTime},
                    {QDate(2009, 3, 5), QTime(14, 30), 39877.5, QStringLiteral("2009-03-05 14:30:00"), utc(632, 1, 1), utc(1899, 12, 30, 23, 59, 59)}},
                Row{"guidAndTextInANumberColumn", {adGUID, adInteger},
                    {QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), QStringLiteral("1');drop table x;--")}},
                Row{"valuesWithoutALiteral", {adDate, adDouble, adSingle, adVarWChar},
                    {QStringLiteral("next Tuesday"), std::nan(""), std::numeric_limits<float>::infinity(), QString::fromUtf16(u"ab\xD83D", 3)}}),
        [](const testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

// Text is looked over eight characters at a time: a character that needs an
// escape, or more than one byte, or a pair of units, is written alike at
// every place of a long text, beside others of its kind.
TEST(Utf8Statement, everyKindOfCharacterAtEveryPlaceOfALongText)
{
    const QString plain = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN");
    const QList<QString> characters = {QStringLiteral("'"), QStringLiteral("\\"), QStringLiteral("\r"),
                                       QStringLiteral("\n"), QString(QChar(u'\0')), QString::fromUtf8("ä"),
                                       QString::fromUtf8("中"), QString::fromUtf8("\xF0\x9F\x98\x80"),
                                       QString::fromUtf8("ä'"), QString::fromUtf8("\x7F\xC2\x80")};
    for (const QString &character : characters) {
        for (qsizetype at = 0; at <= plain.size(); ++at) {
            const QString text = plain.left(at) + character + plain.mid(at);
            const Fields fields = rowOf(columnsOf({adLongVarWChar}), {text});
            for (const DestinationKind kind : everyKind)
                expectSameBothWays(kind, fields);
        }
    }
}

// Half of a surrogate pair has no UTF-8: the value is refused with the same
// words whichever way the statement is built.
TEST(Utf8Statement, aLoneSurrogateIsRefusedAsInTheText)
{
    for (const DestinationKind kind : everyKind) {
        for (qsizetype at = 0; at < 20; ++at) {
            QString text(20, QLatin1Char('x'));
            text[at] = QChar(at % 2 ? u'\xD83D' : u'\xDE00');
            const InsertStatementWriter writer(SqlDialect::of(kind));
            QString problem;
            const QByteArray bytes =
                    writer.insertUtf8(rowOf(columnsOf({adInteger, adVarWChar}), {9, text}), QStringLiteral("t"), &problem)
                            .toByteArray();
            EXPECT_EQ(bytes, QByteArray("Insert into t values('9','');"));
            EXPECT_EQ(problem, QStringLiteral("column c1: the text holds a lone UTF-16 surrogate (U+%1 at character %2), "
                                              "which UTF-8 cannot hold")
                                       .arg(at % 2 ? QStringLiteral("d83d") : QStringLiteral("de00"))
                                       .arg(at + 1));
        }
    }
}

// SQLite gets an exact expression for a double whose decimal text it would
// read to a neighbour: the bytes agree with the text for doubles of every
// magnitude, those that take the expression among them.
TEST(Utf8Statement, doublesOfEveryMagnitudeInEveryDialect)
{
    QRandomGenerator random(15);
    for (int i = 0; i < 3000; ++i) {
        const quint64 bits = random.generate64();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        float single;
        const quint32 singleBits = quint32(bits >> 32);
        std::memcpy(&single, &singleBits, sizeof single);
        const Fields fields = rowOf(columnsOf({adDouble, adSingle}), {value, single});
        for (const DestinationKind kind : everyKind)
            expectSameBothWays(kind, fields);
    }
}

// The rounding of a value is noted once for its row, whichever way the row is
// built; building its text again for a listener notes nothing.
TEST(Utf8Statement, roundingsAreNotedOnceForTheRow)
{
    const QList<ColumnInfo> columns = {ColumnInfo{QStringLiteral("Ratio"), adNumeric, 19, 38, 18},
                                       ColumnInfo{QStringLiteral("At"), adDBTimeStamp, 8, 0, 7}};
    const Fields fields = rowOf(columns, {QStringLiteral("-0.0784734499180612994241100748"),
                                          QStringLiteral("2019-05-06 07:08:09.1234567")});
    for (const DestinationKind kind : everyKind) {
        const InsertStatementWriter textWriter(SqlDialect::of(kind));
        const InsertStatementWriter byteWriter(SqlDialect::of(kind));
        for (int row = 0; row < 3; ++row) {
            const QString text = textWriter.GetInsertSQL(fields, QStringLiteral("t"));
            EXPECT_EQ(byteWriter.insertUtf8(fields, QStringLiteral("t")).toByteArray(), text.toUtf8());
            EXPECT_EQ(byteWriter.insertText(fields, QStringLiteral("t")), text);
        }
        EXPECT_EQ(byteWriter.roundingWarnings(), textWriter.roundingWarnings()) << kindName(kind).toStdString();
        EXPECT_FALSE(byteWriter.roundingWarnings().isEmpty());
        EXPECT_TRUE(byteWriter.roundingWarnings().first().contains(QStringLiteral(": 3 values have more")))
                << byteWriter.roundingWarnings().join(u'\n').toStdString();
    }
}

// The table's name stands in every statement as given, beyond ASCII too.
TEST(Utf8Statement, theTablesNameAsGiven)
{
    const Fields fields = rowOf(columnsOf({adInteger}), {1});
    for (const DestinationKind kind : everyKind) {
        for (const QString &table : {QStringLiteral("[Order Details]"), QString::fromUtf8("\"Größe 東\""), QStringLiteral("t")})
            expectSameBothWays(kind, fields, table);
    }
}

} // namespace
