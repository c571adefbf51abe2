#include "connectivity/jet/JetValueDecoder.h"

#include <cstring>

#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// The characters 0x80-0x9F of code page 1252; the rest is Latin-1. Undefined
// positions are kept as the C1 control of the same number, as Windows does.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QByteArray codePageName(quint16 codePage)
{
    // The East Asian code pages go by their own names in the conversion library.
    switch (codePage) {
    case 932: return QByteArrayLiteral("Shift_JIS");
    case 936: return QByteArrayLiteral("GBK");
    case 949: return QByteArrayLiteral("windows-949");
    case 950: return QByteArrayLiteral("Big5");
    default: return QByteArrayLiteral("windows-") + QByteArray::number(codePage);
    }
}

// digits (ASCII, most significant first) with a point before the last scale
// of them, zeros in front where there are fewer, and the sign.
void withDecimalPoint(QString &text, const char *digits, int count, int scale, bool negative)
{
    const int whole = std::max(count - scale, 1);
    text.resize(qsizetype(negative) + whole + (scale > 0 ? 1 + scale : 0));
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    if (negative)
        *out++ = u'-';
    // Position p counts from the most significant digit of the padded number.
    const int padded = whole + scale;
    for (int p = 0; p < padded; ++p) {
        if (p == whole)
            *out++ = u'.';
        const int d = p - (padded - count);
        *out++ = d >= 0 ? char16_t(digits[d]) : u'0';
    }
}

QString withDecimalPoint(const char *digits, int count, int scale, bool negative)
{
    QString text;
    withDecimalPoint(text, digits, count, scale, negative);
    return text;
}
} // namespace

JetValueDecoder::JetValueDecoder(bool jet3, quint16 codePage)
    : m_jet3(jet3), m_codePage(codePage == 0 ? 1252 : codePage)
{
    if (m_jet3 && m_codePage != 1252)
        m_decoder = QStringDecoder(codePageName(m_codePage).constData());
}

QString JetValueDecoder::text(const char *data, qsizetype size) const
{
    QString decoded;
    text(decoded, data, size);
    return decoded;
}

void JetValueDecoder::text(QString &out, const char *data, qsizetype size) const
{
    if (!m_jet3) {
        jet4Text(out, data, size);
        return;
    }
    if (m_codePage == 1252) {
        windows1252(out, data, size);
        return;
    }
    m_decoder.resetState();
    out = m_decoder.decode(QByteArrayView(data, size));
    // No byte of a Windows code page stands for the replacement character:
    // one in the text marks bytes the code page has no character for.
    m_lastTextInvalid = m_decoder.hasError() || out.contains(QChar::ReplacementCharacter);
}

QString JetValueDecoder::windows1252(const char *data, qsizetype size)
{
    QString text;
    windows1252(text, data, size);
    return text;
}

void JetValueDecoder::windows1252(QString &text, const char *data, qsizetype size)
{
    text.resize(size);
    QChar *out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const uchar byte = uchar(data[i]);
        out[i] = (byte >= 0x80 && byte < 0xA0) ? QChar(cp1252High[byte - 0x80]) : QChar(byte);
    }
}

QString JetValueDecoder::jet4Text(const char *data, qsizetype size)
{
    QString text;
    jet4Text(text, data, size);
    return text;
}

void JetValueDecoder::jet4Text(QString &text, const char *data, qsizetype size)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data);
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        // Every byte after the marker gives at most one character: written
        // through a pointer into that much room, then cut to what was written.
        text.resize(size - 2);
        char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
        char16_t *out = begin;
        bool compressed = true;
        qsizetype i = 2;
        while (i < size) {
            if (bytes[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                // Most text is one compressed run: its end found by memchr,
                // then widened in one loop the compiler vectorises.
                const void *const zero = std::memchr(bytes + i, 0, size_t(size - i));
                const qsizetype stop = zero ? static_cast<const uchar *>(zero) - bytes : size;
                for (; i < stop; ++i)
                    *out++ = char16_t(bytes[i]);
            } else if (i + 1 < size) {
                *out++ = char16_t(bytes[i] | (bytes[i + 1] << 8));
                i += 2;
            } else {
                break;
            }
        }
        text.truncate(out - begin);
        return;
    }
    text.resize(size / 2);
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        std::memcpy(text.data(), data, size_t(size / 2) * 2);
    } else {
        QChar *out = text.data();
        for (qsizetype i = 0; i + 1 < size; i += 2)
            out[i / 2] = QChar(char16_t(bytes[i] | (bytes[i + 1] << 8)));
    }
}

QString JetValueDecoder::currency(qint64 tenThousandths)
{
    QString text;
    currency(text, tenThousandths);
    return text;
}

void JetValueDecoder::currency(QString &out, qint64 tenThousandths)
{
    const bool negative = tenThousandths < 0;
    // The magnitude as unsigned so that the most negative value has one too.
    const quint64 magnitude = negative ? quint64(0) - quint64(tenThousandths) : quint64(tenThousandths);
    char digits[24];
    const int count = int(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
    withDecimalPoint(out, digits, count, 4, negative);
}

QString JetValueDecoder::decimal(const uchar *stored17, int scale)
{
    unsigned __int128 magnitude = 0;
    for (int word = 0; word < 4; ++word)
        magnitude = (magnitude << 32) | qFromLittleEndian<quint32>(stored17 + 1 + 4 * word);
    const bool negative = (stored17[0] & 0x80) != 0 && magnitude != 0;
    // 2^128 has 39 digits; filled from the least significant end.
    char digits[40];
    int first = sizeof digits;
    do {
        digits[--first] = char('0' + int(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    return withDecimalPoint(digits + first, int(sizeof digits) - first, qBound(0, scale, 38), negative);
}

namespace {

// Far beyond any date Access can store (years 100 to 9999) yet inside what
// QDate counts, so that a damaged value still says what it holds.
bool isDayNumber(double days)
{
    return std::isfinite(days) && std::fabs(days) <= 1.0e9;
}

// The day of a day number (towards zero) and the time after its midnight in
// units of 1/perDay of a day, rounded; a time that rounds to the next
// midnight moves to the next day.
std::pair<qint64, qint64> dayAndTime(double days, double perDay)
{
    qint64 day = qint64(std::trunc(days));
    qint64 time = std::llround(std::fabs(days - double(day)) * perDay);
    if (time >= qint64(perDay)) {
        ++day;
        time -= qint64(perDay);
    }
    return {day, time};
}

constexpr double msecsPerDay = 86400000.0;
constexpr double ticksPerDay = 864000000000.0;   // of 100 ns
// Day 0 is 1899-12-30, 25569 days before 1970-01-01.
constexpr qint64 dayZeroSinceEpoch = -25569;

} // namespace

std::optional<QDateTime> JetValueDecoder::dateTime(double days)
{
    if (!isDayNumber(days))
        return std::nullopt;
    // The date and time as milliseconds in UTC, without a calendar
    // reckoning per value.
    const auto [day, msecs] = dayAndTime(days, msecsPerDay);
    return QDateTime::fromMSecsSinceEpoch((dayZeroSinceEpoch + day) * qint64(msecsPerDay) + msecs, Qt::UTC);
}

std::optional<QString> JetValueDecoder::finerThanMilliseconds(double days)
{
    if (!isDayNumber(days))
        return std::nullopt;
    // A program that meant a whole millisecond stored the double nearest to
    // it: what lies within a few of the double's steps of one is that one.
    const double fraction = std::fabs(days - std::trunc(days));
    const double msecs = fraction * msecsPerDay;
    const double step = (std::nextafter(std::fabs(days), HUGE_VAL) - std::fabs(days)) * msecsPerDay;
    if (std::fabs(msecs - std::nearbyint(msecs)) <= std::min(0.5, std::max(16 * step, 1e-9)))
        return std::nullopt;
    const auto [day, ticks] = dayAndTime(days, ticksPerDay);
    const QDateTime when = QDateTime::fromMSecsSinceEpoch((dayZeroSinceEpoch + day) * qint64(msecsPerDay)
                                                                  + ticks / 10000,
                                                          Qt::UTC);
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(".%1").arg(ticks % 10000000, 7, 10, QLatin1Char('0'));
}

std::optional<QString> JetValueDecoder::extendedDateTime(const char *data, qsizetype size)
{
    constexpr int digits = 19;
    if (size < 2 * digits + 2 || data[digits] != ':' || data[2 * digits + 1] != ':')
        return std::nullopt;
    const auto number = [&](int from) -> std::optional<qint64> {
        qint64 value = 0;
        for (int i = from; i < from + digits; ++i) {
            if (data[i] < '0' || data[i] > '9')
                return std::nullopt;
            value = value * 10 + (data[i] - '0');
            if (value > qint64(1) << 50)
                return std::nullopt;
        }
        return value;
    };
    constexpr qint64 ticksPerSecond = 10000000;
    const std::optional<qint64> days = number(0);
    const std::optional<qint64> ticks = number(digits + 1);
    if (!days || !ticks || *days > 3652058 || *ticks >= 86400 * ticksPerSecond)
        return std::nullopt;
    const QDate date = QDate(1, 1, 1).addDays(*days);
    const qint64 seconds = *ticks / ticksPerSecond;
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%07lld", date.year(), date.month(), date.day(),
                             int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60),
                             static_cast<long long>(*ticks % ticksPerSecond));
}

QString JetValueDecoder::guid(const uchar *stored16)
{
    auto hex = [](quint64 value, int width) {
        return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
    };
    QString text = QLatin1Char('{') + hex(qFromLittleEndian<quint32>(stored16), 8) + QLatin1Char('-')
            + hex(qFromLittleEndian<quint16>(stored16 + 4), 4) + QLatin1Char('-')
            + hex(qFromLittleEndian<quint16>(stored16 + 6), 4) + QLatin1Char('-');
    for (int i = 8; i < 16; ++i) {
        if (i == 10)
            text += QLatin1Char('-');
        text += hex(stored16[i], 2);
    }
    return text + QLatin1Char('}');
}
