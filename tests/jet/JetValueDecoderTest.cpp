// The decoding rules of single stored values, case by case.
#include "connectivity/jet/JetFileHeader.h"
#include "connectivity/jet/JetValueDecoder.h"

#include "TestParamName.h"

#include <gtest/gtest.h>

namespace {

struct CurrencyCase { qint64 stored; const char *text; };
void PrintTo(const CurrencyCase &c, std::ostream *out)
{
    *out << c.stored;
}

class CurrencyText : public testing::TestWithParam<CurrencyCase> {};

TEST_P(CurrencyText, isExactWithFourDecimals)
{
    EXPECT_EQ(JetValueDecoder::currency(GetParam().stored).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, CurrencyText, testing::Values(
        CurrencyCase{0, "0.0000"}, CurrencyCase{1, "0.0001"}, CurrencyCase{-123400, "-12.3400"},
        CurrencyCase{-1, "-0.0001"}, CurrencyCase{9223372036854775807LL, "922337203685477.5807"},
        CurrencyCase{std::numeric_limits<qint64>::min(), "-922337203685477.5808"}),
                         TestParamName::printed);

// A stored decimal: sign byte, then four little-endian 32-bit words, the most
// significant first.
QByteArray storedDecimal(bool negative, quint32 w0, quint32 w1, quint32 w2, quint32 w3)
{
    QByteArray bytes(17, '\0');
    bytes[0] = negative ? char(0x80) : char(0);
    const quint32 words[4] = {w0, w1, w2, w3};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            bytes[1 + 4 * w + b] = char((words[w] >> (8 * b)) & 0xFF);
    return bytes;
}

struct DecimalCase { QByteArray stored; int scale; const char *text; };
void PrintTo(const DecimalCase &c, std::ostream *out)
{
    *out << c.text;
}

class DecimalText : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalText, keepsEveryDigitAndTheScale)
{
    const auto *bytes = reinterpret_cast<const uchar *>(GetParam().stored.constData());
    EXPECT_EQ(JetValueDecoder::decimal(bytes, GetParam().scale).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecimalText, testing::Values(
        DecimalCase{storedDecimal(false, 0, 0, 0, 1), 0, "1"},
        DecimalCase{storedDecimal(true, 0, 0, 0, 1), 0, "-1"},
        DecimalCase{storedDecimal(false, 0, 0, 0, 12345), 2, "123.45"},
        DecimalCase{storedDecimal(true, 0, 0, 0, 5), 4, "-0.0005"},
        DecimalCase{storedDecimal(true, 0, 0, 0, 0), 2, "0.00"},
        // 10^28 - 1, the largest 28-digit value: 0x204FCE5E_3E250261_0FFFFFFF.
        DecimalCase{storedDecimal(false, 0, 0x204FCE5E, 0x3E250261, 0x0FFFFFFF), 10,
                    "999999999999999999.9999999999"},
        DecimalCase{storedDecimal(false, 0, 1, 0, 0), 0, "18446744073709551616"}),
                         TestParamName::printed);

struct DateCase { double days; const char *iso; };
void PrintTo(const DateCase &c, std::ostream *out)
{
    *out << c.iso;
}

class DateValue : public testing::TestWithParam<DateCase> {};

TEST_P(DateValue, countsDaysFrom30December1899ToTheMillisecond)
{
    const std::optional<QDateTime> value = JetValueDecoder::dateTime(GetParam().days);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->timeSpec(), Qt::UTC);
    EXPECT_EQ(value->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString(), GetParam().iso);
    // Nothing finer than the millisecond in any of them.
    EXPECT_FALSE(JetValueDecoder::finerThanMilliseconds(GetParam().days));
}

// What programs other than Access write: milliseconds, kept, never rounded
// into the next second.
INSTANTIATE_TEST_SUITE_P(Cases, DateValue, testing::Values(
        DateCase{0.0, "1899-12-30 00:00:00.000"}, DateCase{2.5, "1900-01-01 12:00:00.000"},
        DateCase{-1.25, "1899-12-29 06:00:00.000"}, DateCase{-0.5, "1899-12-30 12:00:00.000"},
        DateCase{2958101.0, "9999-01-01 00:00:00.000"}, DateCase{-463126.0, "0632-01-01 00:00:00.000"},
        DateCase{-728.0, "1898-01-01 00:00:00.000"}, DateCase{44532.0 + 86399.914 / 86400.0, "2021-12-02 23:59:59.914"},
        DateCase{44532.0 + 3661.4 / 86400.0, "2021-12-02 01:01:01.400"},
        DateCase{36902.0 + 4281.1 / 86400.0, "2001-01-11 01:11:21.100"},
        DateCase{72605.0 + 76455.997 / 86400.0, "2098-10-12 21:14:15.997"},
        DateCase{36526.0 - 0.001 / 86400.0, "1999-12-31 23:59:59.999"},
        DateCase{-1.0 - 0.001 / 86400.0, "1899-12-29 00:00:00.001"},
        // A date in a local-time gap of many zones stays as stored: no zone is applied.
        DateCase{45011.0 + 2.5 / 24.0, "2023-03-26 02:30:00.000"}),
                         TestParamName::printed);

// A part of a millisecond cannot stay in the date: it goes on as text to
// the 100 nanoseconds, so that whoever writes it can say what is kept.
TEST(DateValueFinerThanMilliseconds, isTheDateWithSevenFractionalDigits)
{
    // The double holds the time to within about a microsecond at these dates.
    const struct { double days; const char *second; double fraction; const char *date; } cases[] = {
            {40359.0 + 43200.1234 / 86400.0, "2010-06-30 12:00:00", 0.1234, "2010-06-30 12:00:00.123"},
            {40359.0 + 86399.9999 / 86400.0, "2010-06-30 23:59:59", 0.9999, "2010-07-01 00:00:00.000"},
            {40359.0 + 0.0006 / 86400.0, "2010-06-30 00:00:00", 0.0006, "2010-06-30 00:00:00.001"},
    };
    for (const auto &c : cases) {
        const std::optional<QString> text = JetValueDecoder::finerThanMilliseconds(c.days);
        ASSERT_TRUE(text) << c.second;
        ASSERT_EQ(text->size(), 27) << text->toStdString();
        EXPECT_EQ(text->left(20).toStdString(), std::string(c.second) + ".");
        EXPECT_NEAR(text->mid(19).toDouble(), c.fraction, 2e-6) << text->toStdString();
        EXPECT_EQ(JetValueDecoder::dateTime(c.days)->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString(),
                  c.date);
    }
    EXPECT_FALSE(JetValueDecoder::finerThanMilliseconds(std::numeric_limits<double>::quiet_NaN()));
}

TEST(DateValueOutsideCalendar, isRefused)
{
    EXPECT_FALSE(JetValueDecoder::dateTime(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(JetValueDecoder::dateTime(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(JetValueDecoder::dateTime(1e300));
}

TEST(ReplicationId, isWrittenInBracesWithTheFirstThreeGroupsLittleEndian)
{
    const uchar bytes[16] = {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE,
                             0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(JetValueDecoder::guid(bytes), QStringLiteral("{12345678-9ABC-DEF0-0123-456789ABCDEF}"));
}

struct TextCase { QByteArray stored; QString text; };
void PrintTo(const TextCase &c, std::ostream *out)
{
    *out << c.text.toStdString();
}

class Jet4Text : public testing::TestWithParam<TextCase> {};

TEST_P(Jet4Text, decodesPlainAndCompressedUnicode)
{
    EXPECT_EQ(JetValueDecoder::jet4Text(GetParam().stored.constData(), GetParam().stored.size()), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, Jet4Text, testing::Values(
        TextCase{QByteArray("A\0b\0", 4), QStringLiteral("Ab")},
        TextCase{QByteArray("\xFF\xFE" "abc", 5), QStringLiteral("abc")},
        TextCase{QByteArray("\xFF\xFE" "ab\0\x1C\x04\0c", 9), QStringLiteral("ab") + QChar(0x041C) + QStringLiteral("c")},
        TextCase{QByteArray("\xFF\xFE", 2), QString()},
        TextCase{QByteArray("A\0b\0c", 5), QStringLiteral("Ab")},
        TextCase{QByteArray("\xFF\xFE" "x\0\x1C\x04\0yz\0\x41", 11), QStringLiteral("x") + QChar(0x041C) + QStringLiteral("yz")},
        TextCase{QByteArray(), QString()}),
                         [](const testing::TestParamInfo<TextCase> &info) {
                             return TestParamName::of("stored_" + info.param.stored.toHex().toStdString());
                         });

TEST(Jet3Text, decodesCodePage1252)
{
    const QByteArray stored("\x80 \xE4 \x9F", 5);
    EXPECT_EQ(JetValueDecoder::windows1252(stored.constData(), stored.size()),
              QString(QChar(0x20AC)) + QStringLiteral(" ") + QChar(0xE4) + QStringLiteral(" ") + QChar(0x0178));
    const JetValueDecoder decoder(true, 1252);
    EXPECT_EQ(decoder.text(stored.constData(), stored.size()),
              JetValueDecoder::windows1252(stored.constData(), stored.size()));
}

TEST(Jet3Text, decodesAnotherRecordedCodePageOrSaysItCannot)
{
    const JetValueDecoder cyrillic(true, 1251);
    if (!cyrillic.isValid())
        GTEST_SKIP() << "this Qt has no code page 1251";
    const QByteArray stored("\xCC\xE8\xF0", 3);
    EXPECT_EQ(cyrillic.text(stored.constData(), stored.size()), QString::fromUtf8("Мир"));
}

// A cursor decodes each row's text into the strings of an earlier row: the
// text is the same as decoded afresh whatever the string held, longer or
// shorter, and a copy someone kept of the earlier text keeps it.
TEST(TextIntoAString, isTheTextDecodedAfreshAndLeavesKeptCopiesAlone)
{
    const QList<QByteArray> jet4 = {QByteArray("A\0b\0", 4), QByteArray("\xFF\xFE" "abc", 5),
                                    QByteArray("\xFF\xFE" "ab\0\x1C\x04\0c", 9), QByteArray("\xFF\xFE", 2),
                                    QByteArray("A\0b\0c", 5), QByteArray()};
    const QList<QString> earlier = {QString(), QStringLiteral("x"), QString(300, QLatin1Char('y'))};
    const JetValueDecoder western(true, 1252);
    const JetValueDecoder unicode(false, 0);
    for (const QString &before : earlier) {
        for (const QByteArray &stored : jet4) {
            QString into = before;
            into.detach();
            const QString kept = into;
            unicode.text(into, stored.constData(), stored.size());
            EXPECT_EQ(into, JetValueDecoder::jet4Text(stored.constData(), stored.size()));
            EXPECT_EQ(kept, before);
            QString unshared = before;
            unshared.detach();
            JetValueDecoder::jet4Text(unshared, stored.constData(), stored.size());
            EXPECT_EQ(unshared, into);
        }
        const QByteArray stored("\x80 \xE4 \x9F", 5);
        QString into = before;
        western.text(into, stored.constData(), stored.size());
        EXPECT_EQ(into, JetValueDecoder::windows1252(stored.constData(), stored.size()));
        for (const qint64 currency : {qint64(0), qint64(-123400), std::numeric_limits<qint64>::min()}) {
            QString amount = before;
            amount.detach();
            JetValueDecoder::currency(amount, currency);
            EXPECT_EQ(amount, JetValueDecoder::currency(currency));
        }
    }
}

TEST(FileHeader, refusesWhatIsNoAccessHeader)
{
    QString whyNot;
    EXPECT_FALSE(JetFileHeader::parse(QByteArray(4096, 'x'), &whyNot));
    EXPECT_FALSE(whyNot.isEmpty());
    EXPECT_FALSE(JetFileHeader::parse(QByteArray(100, '\0'), &whyNot));
}

} // namespace
