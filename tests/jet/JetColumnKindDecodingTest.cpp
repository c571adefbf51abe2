// The stored forms of the newer column kinds, decoded case by case: Date/Time
// Extended text and the results kept by calculated columns.
#include "connectivity/jet/JetCalculatedValue.h"
#include "connectivity/jet/JetIndexDefinitions.h"
#include "connectivity/jet/JetValueDecoder.h"

#include "TestParamName.h"

#include <gtest/gtest.h>

namespace {

struct ExtendedDateCase { const char *stored; const char *text; };   // text nullptr: no date
void PrintTo(const ExtendedDateCase &c, std::ostream *out)
{
    *out << c.stored;
}

class ExtendedDate : public testing::TestWithParam<ExtendedDateCase> {};

TEST_P(ExtendedDate, isTheDateWithSevenFractionalDigits)
{
    const QByteArray stored(GetParam().stored);
    const std::optional<QString> text = JetValueDecoder::extendedDateTime(stored.constData(), stored.size());
    if (!GetParam().text) {
        EXPECT_FALSE(text.has_value()) << text->toStdString();
        return;
    }
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtendedDate, testing::Values(
        ExtendedDateCase{"0000000000000737592:0000000000000000000:7", "2020-06-17 00:00:00.0000000"},
        ExtendedDateCase{"0000000000000737954:0000000819123456789:7", "2021-06-14 22:45:12.3456789"},
        ExtendedDateCase{"0000000000000036323:0000000459001234567:7", "0100-06-14 12:45:00.1234567"},
        ExtendedDateCase{"0000000000000000000:0000000000000000001:7", "0001-01-01 00:00:00.0000001"},
        ExtendedDateCase{"0000000000003652058:0000000863999999999:7", "9999-12-31 23:59:59.9999999"},
        // A day past 9999-12-31, a time of a day and more, damage in the digits or the separators.
        ExtendedDateCase{"0000000000003652059:0000000000000000000:7", nullptr},
        ExtendedDateCase{"0000000000000737592:0000000864000000000:7", nullptr},
        ExtendedDateCase{"00000000000007375x2:0000000000000000000:7", nullptr},
        ExtendedDateCase{"0000000000000737592-0000000000000000000:7", nullptr},
        ExtendedDateCase{"0000000000000737592:00000000", nullptr}),
                         TestParamName::printed);

// A stored calculated value: 16 bytes of Access's own, the length, the result.
QByteArray storedCalculated(const QByteArray &result)
{
    QByteArray stored(16, '\0');
    const quint32 length = quint32(result.size());
    for (int b = 0; b < 4; ++b)
        stored += char((length >> (8 * b)) & 0xFF);
    return stored + result + QByteArray(3, '\0');
}

struct CalculatedCase { const char *name; int resultType; QByteArray result; QVariant value; };
void PrintTo(const CalculatedCase &c, std::ostream *out)
{
    *out << c.name;
}

class CalculatedResult : public testing::TestWithParam<CalculatedCase> {};

TEST_P(CalculatedResult, isDecodedByItsResultType)
{
    const QByteArray stored = storedCalculated(GetParam().result);
    const std::optional<QByteArrayView> result = JetCalculatedValue::resultBytes(stored);
    ASSERT_TRUE(result.has_value());
    const std::optional<QVariant> value = JetCalculatedValue::decode(*result, GetParam().resultType);
    if (!GetParam().value.isValid() && GetParam().resultType == 0) {
        EXPECT_FALSE(value.has_value());
        return;
    }
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->metaType(), GetParam().value.metaType());
    EXPECT_EQ(*value, GetParam().value);
}

// Rows of calcFieldTestV2010.accdb, and edges of the decimal layout.
INSTANTIATE_TEST_SUITE_P(Cases, CalculatedResult, testing::Values(
        CalculatedCase{"text", JetCalculatedValue::Text, QByteArray::fromHex("fffe5761796e652c204272756365"),
                       QVariant(QStringLiteral("Wayne, Bruce"))},
        CalculatedCase{"currency", JetCalculatedValue::Currency, QByteArray::fromHex("55a8ab3100000000"),
                       QVariant(QStringLiteral("83333.3333"))},
        CalculatedCase{"yesNo", JetCalculatedValue::Boolean, QByteArray::fromHex("ff000000"), QVariant(true)},
        CalculatedCase{"long", JetCalculatedValue::Long, QByteArray::fromHex("0c000000"), QVariant(12)},
        CalculatedCase{"largeNumber", JetCalculatedValue::BigInt, QByteArray::fromHex("ffffffffffffff7f"),
                       QVariant(qlonglong(9223372036854775807))},
        CalculatedCase{"decimalOfScale6", JetCalculatedValue::Decimal,
                       QByteArray::fromHex("0000060000000000" "08e6ff0200000000"), QVariant(QStringLiteral("50.325000"))},
        CalculatedCase{"negativeDecimal", JetCalculatedValue::Decimal,
                       QByteArray::fromHex("0e00108000000000" "ec04b01fe7ae0000"),
                       QVariant(QStringLiteral("-0.0192307692307692"))},
        CalculatedCase{"decimalOf96Bits", JetCalculatedValue::Decimal,
                       QByteArray::fromHex("0e00120058e993b6" "744deac8f7aa5218"),
                       QVariant(QStringLiteral("56505085819.424791296572280180"))},
        // Every one of a result's own 28 decimals is kept; the writer rounds to the column's.
        CalculatedCase{"decimalOf28Decimals", JetCalculatedValue::Decimal,
                       QByteArray::fromHex("0e001c80fe1d8902" "cc7b3b5ad09f1971"),
                       QVariant(QStringLiteral("-0.0784734499180612994241100748"))},
        CalculatedCase{"emptyNumberIsNull", JetCalculatedValue::Double, QByteArray(), QVariant()},
        CalculatedCase{"emptyTextIsEmpty", JetCalculatedValue::Text, QByteArray(), QVariant(QStringLiteral(""))},
        CalculatedCase{"shortDouble", 0, QByteArray::fromHex("0102"), QVariant()}),
                         TestParamName::printed);

TEST(CalculatedResultBytes, aLengthBeyondTheValueIsRefused)
{
    QByteArray stored = storedCalculated(QByteArray::fromHex("0c000000"));
    stored[16] = char(0x40);
    EXPECT_FALSE(JetCalculatedValue::resultBytes(stored).has_value());
    EXPECT_FALSE(JetCalculatedValue::resultBytes(QByteArray(19, '\0')).has_value());
}

TEST(CalculatedResultBytes, aShortNumberIsNoValue)
{
    EXPECT_FALSE(JetCalculatedValue::decode(QByteArray::fromHex("0102"), JetCalculatedValue::Double).has_value());
    EXPECT_FALSE(JetCalculatedValue::decode(QByteArray::fromHex("00001d00"), JetCalculatedValue::Decimal).has_value());
}

// A definition cut short or claiming more than it holds gives no indexes
// rather than reading past its end.
TEST(IndexDefinitions, aDefinitionThatDoesNotHoldItsIndexesGivesNone)
{
    EXPECT_FALSE(JetIndexDefinitions::parse(QByteArray(10, '\0')).has_value());
    QByteArray claims(0x3f, '\0');
    claims[0x2f] = 1;   // one index, and nothing after the header
    EXPECT_FALSE(JetIndexDefinitions::parse(claims).has_value());
    claims[0x2f] = char(0xff);
    claims[0x30] = char(0xff);
    EXPECT_FALSE(JetIndexDefinitions::parse(claims).has_value());
    const std::optional<QList<JetIndexDefinition>> none = JetIndexDefinitions::parse(QByteArray(0x3f, '\0'));
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->isEmpty());
}

} // namespace
