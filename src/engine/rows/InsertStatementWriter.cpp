// The value literals. The column's ADO type decides first (Yes/No, dates,
// binaries); otherwise the type of the value itself does, so that a provider
// that hands a number as text, or a date as a QDate, is written just as well.
#include "engine/rows/InsertStatementWriter.h"

#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Fields.h"
#include "engine/dialect/LiteralOutput.h"
#include "engine/dialect/SqlDialect.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Day 0 of the source's dates: a time-only value is a time on this day.
const QDate dayZero(1899, 12, 30);

// The fractional digits a Date/Time column keeps: Access keeps
// milliseconds, and every dialect's type for it keeps as many.
constexpr int dateDigits = 3;

bool isNumericType(int adoType)
{
    switch (adoType) {
    case Ado::adSmallInt:
    case Ado::adInteger:
    case Ado::adSingle:
    case Ado::adDouble:
    case Ado::adCurrency:
    case Ado::adDecimal:
    case Ado::adTinyInt:
    case Ado::adUnsignedTinyInt:
    case Ado::adUnsignedSmallInt:
    case Ado::adUnsignedInt:
    case Ado::adBigInt:
    case Ado::adUnsignedBigInt:
    case Ado::adNumeric:
        return true;
    default:
        return false;
    }
}

// The decimal text of a number: [+-]digits[.digits] or [+-].digits, with an
// optional exponent; a single line end may follow, as the pattern language
// of the number rule has it. Written out by hand: it runs for every
// currency and decimal value.
bool isNumberText(QStringView text)
{
    qsizetype n = text.size();
    if (n > 0 && text[n - 1] == u'\n')
        --n;
    qsizetype i = 0;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        return i - from;
    };
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype whole = digits();
    qsizetype fraction = 0;
    if (i < n && text[i] == u'.') {
        ++i;
        fraction = digits();
    }
    if (whole == 0 && fraction == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == n;
}

// A short ASCII text built on the stack, so that a number or a date needs no
// temporary string of its own before it joins the statement.
struct AsciiBuffer
{
    char chars[64];
    int size = 0;

    QLatin1String view() const { return QLatin1String(chars, size); }
    void put(char c) { chars[size++] = c; }
    // Two digits of 0 to 99: the months, days and times of every date.
    void putTwoDigits(int n)
    {
        put(char('0' + n / 10));
        put(char('0' + n % 10));
    }
    // n in decimal, padded on the left with zeros to width characters.
    template<typename Integer>
    void putNumber(Integer n, int width = 1)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        for (int pad = width - int(end - digits); pad > 0; --pad)
            put('0');
        for (const char *c = digits; c != end; ++c)
            put(*c);
    }
};

// The shortest text that reads back as the same value, in the C locale.
template<typename Number>
bool shortestText(Number value, AsciiBuffer &out)
{
    if (!std::isfinite(value))
        return false;
    const auto [end, error] = std::to_chars(out.chars, out.chars + sizeof out.chars, value);
    if (error != std::errc())
        return false;
    out.size = int(end - out.chars);
    return true;
}

// Servers read a number in double precision and narrow it to a single
// afterwards, refusing a double beyond the single's range: the single's own
// shortest text serves when it survives that road, else the shortest text of
// its exact value as a double, which always does.
bool singleText(float value, AsciiBuffer &out)
{
    if (!shortestText(value, out))
        return false;
    double read = 0;
    const auto parsed = std::from_chars(out.chars, out.chars + out.size, read);
    if (parsed.ec == std::errc() && float(read) == value
        && std::fabs(read) <= double(std::numeric_limits<float>::max()))
        return true;
    return shortestText(double(value), out);
}

// A date of the source as a date and time: day numbers count from day 0, the
// fraction is the time of day, forward from midnight also before day 0.
std::optional<QDateTime> fromDayNumber(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return std::nullopt;
    const double whole = std::trunc(days);
    const qint64 seconds = qint64(std::llround(std::fabs(days - whole) * 86400.0));
    return QDateTime(dayZero.addDays(qint64(whole)), QTime(0, 0), Qt::UTC).addSecs(seconds);
}

std::optional<QDateTime> toDateTime(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
    case QMetaType::QTime:
        return QDateTime(dayZero, value.toTime(), Qt::UTC);
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        for (const QString &format : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd")}) {
            QDateTime parsed = QDateTime::fromString(text, format);
            if (parsed.isValid())
                return parsed;
        }
        QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
        if (parsed.isValid())
            return parsed;
        return std::nullopt;
    }
    default:
        break;
    }
    bool isNumber = false;
    const double days = value.toDouble(&isNumber);
    if (isNumber)
        return fromDayNumber(days);
    return std::nullopt;
}

// 'YYYY-MM-DD HH:MM:SS' (the year with a sign when negative and more digits
// when it has them), or only the date or the time of it; a Date/Time with a
// part of a second goes on to the millisecond, 'YYYY-MM-DD HH:MM:SS.mmm',
// which every dialect's Date/Time type keeps.
enum class DateParts { DateAndTime, Date, Time, DateAndTimeToTheMillisecond };

// The calendar date of a day counted from 1970-01-01, in the proleptic
// Gregorian calendar with a year 0 (H. Hinnant's days-to-civil reckoning).
void civilFromDays(qint64 days, qint64 &year, int &month, int &day)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = unsigned(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    year = qint64(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

// The parts of a date and time as the calendar and the clock show them.
struct DateTimeParts
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

DateTimeParts partsOf(const QDateTime &date)
{
    DateTimeParts parts;
    // The source's dates are in UTC: their parts follow from the count of
    // milliseconds by arithmetic, without the calendar's general reckoning
    // (which was a large part of writing a date). QDate has no year 0, so
    // years before 1 take that reckoning still.
    if (date.timeSpec() == Qt::UTC) {
        constexpr qint64 msecsPerDay = 86400000;
        const qint64 msecs = date.toMSecsSinceEpoch();
        const qint64 days = msecs >= 0 ? msecs / msecsPerDay : -((-msecs + msecsPerDay - 1) / msecsPerDay);
        const qint64 ofDay = msecs - days * msecsPerDay;
        qint64 year = 0;
        civilFromDays(days, year, parts.month, parts.day);
        if (year >= 1 && year <= std::numeric_limits<int>::max()) {
            parts.year = int(year);
            parts.hour = int(ofDay / 3600000);
            parts.minute = int(ofDay / 60000 % 60);
            parts.second = int(ofDay / 1000 % 60);
            parts.millisecond = int(ofDay % 1000);
            return parts;
        }
    }
    // One reckoning of the calendar for the three parts.
    date.date().getDate(&parts.year, &parts.month, &parts.day);
    const QTime time = date.time();
    parts.hour = time.hour();
    parts.minute = time.minute();
    parts.second = time.second();
    parts.millisecond = time.msec();
    return parts;
}

void putDate(const QDateTime &date, DateParts parts, AsciiBuffer &out)
{
    const DateTimeParts when = partsOf(date);
    if (parts != DateParts::Time) {
        const int year = when.year;
        const int month = when.month;
        const int day = when.day;
        if (year >= 1000 && year <= 9999) {
            out.putTwoDigits(year / 100);
            out.putTwoDigits(year % 100);
        } else {
            if (year < 0)
                out.put('-');
            out.putNumber(std::abs(year), 4);
        }
        out.put('-');
        out.putTwoDigits(month);
        out.put('-');
        out.putTwoDigits(day);
        if (parts == DateParts::Date)
            return;
        out.put(' ');
    }
    out.putTwoDigits(when.hour);
    out.put(':');
    out.putTwoDigits(when.minute);
    out.put(':');
    out.putTwoDigits(when.second);
    if (parts == DateParts::DateAndTimeToTheMillisecond && when.millisecond != 0) {
        out.put('.');
        out.putNumber(when.millisecond, 3);
    }
}

bool isFractionalTimestamp(const QString &text)
{
    return text.size() > 20 && text[19] == u'.';
}

// 'YYYY-MM-DD HH:MM:SS.f...' with at most digits fractional digits, rounded
// half up (a carry reaches the seconds and beyond); rounded tells whether a
// digit that was not zero had to go. Nothing when the text is not of that
// form or the carry leaves the calendar.
std::optional<QString> fractionalTimestamp(const QString &text, int digits, bool &rounded)
{
    rounded = false;
    constexpr int baseLength = 19;
    if (text.size() <= baseLength + 1 || text[baseLength] != u'.')
        return std::nullopt;
    const QStringView fraction = QStringView(text).sliced(baseLength + 1);
    for (const QChar c : fraction) {
        if (!c.isDigit())
            return std::nullopt;
    }
    QDateTime base = QDateTime::fromString(text.left(baseLength), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!base.isValid())
        return std::nullopt;
    if (fraction.size() <= digits)
        return text;
    for (const QChar c : fraction.sliced(digits))
        rounded = rounded || c != u'0';
    qint64 kept = digits > 0 ? fraction.first(digits).toLongLong() : 0;
    qint64 unit = 1;
    for (int i = 0; i < digits; ++i)
        unit *= 10;
    if (fraction[digits] >= u'5' && ++kept == unit) {
        kept = 0;
        base = base.addSecs(1);
        if (base.date().year() > 9999)
            return std::nullopt;
    }
    QString result = base.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (digits > 0)
        result += QLatin1Char('.') + QStringLiteral("%1").arg(kept, digits, 10, QLatin1Char('0'));
    return result;
}

// Decimal text rounded to at most maxScale decimals, half away from zero;
// the text itself when it has no more.
QString roundedDecimal(const QString &text, int maxScale)
{
    const qsizetype point = text.indexOf(u'.');
    const qsizetype exponent = text.indexOf(u'e', 0, Qt::CaseInsensitive);
    if (point < 0 || exponent >= 0 || text.size() - point - 1 <= maxScale)
        return text;
    const bool up = text[point + 1 + maxScale] >= u'5';
    QString kept = text.left(maxScale > 0 ? point + 1 + maxScale : point);
    if (!up)
        return kept;
    qsizetype i = kept.size() - 1;
    for (; i >= 0; --i) {
        if (kept[i] == u'.')
            continue;
        if (kept[i] == u'-' || kept[i] == u'+')
            break;
        if (kept[i] != u'9') {
            kept[i] = QChar(kept[i].unicode() + 1);
            return kept;
        }
        kept[i] = u'0';
    }
    kept.insert(i + 1, u'1');
    return kept;
}

// The digits before the point, leading zeros not counted.
int wholeDigits(const QString &text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    while (i < text.size() && text[i] == u'0')
        ++i;
    int digits = 0;
    for (; i < text.size() && text[i].isDigit(); ++i)
        ++digits;
    return digits;
}

// Where the text holds half of a UTF-16 surrogate pair without its other
// half, or -1. UTF-8 has no form for one: it would reach the script or the
// server as a replacement character.
qsizetype loneSurrogate(QStringView text)
{
    // Nearly all text holds no surrogate at all: it is looked over eight
    // units at a time by vector compares, and read unit by unit from the
    // first eight that hold one.
    qsizetype i = 0;
#if defined(__SSE2__)
    const char16_t *const units = text.utf16();
    for (; i + 8 <= text.size(); i += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        const __m128i surrogates = _mm_cmpeq_epi16(_mm_and_si128(eight, _mm_set1_epi16(short(0xF800))),
                                                   _mm_set1_epi16(short(0xD800)));
        if (_mm_movemask_epi8(surrogates) != 0)
            break;
    }
#endif
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if ((c & 0xF800) != 0xD800)
            continue;
        if (c < 0xDC00 && i + 1 < text.size() && (text[i + 1].unicode() & 0xFC00) == 0xDC00) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

// A literal that needs no escapes (digits, signs, points, dates) between quotes.
template<typename Output>
void appendQuoted(Output &out, QLatin1String text)
{
    out.appendAscii(text, '\'', '\'');
}

} // namespace

QString InsertStatementWriter::insertPrefix(const QString &tableName)
{
    return QStringLiteral("Insert into ") + tableName + QStringLiteral(" values");
}

QString InsertStatementWriter::insertPrefix(const QString &tableName, const QString &columnList)
{
    return QStringLiteral("Insert into ") + tableName + QLatin1Char('(') + columnList + QStringLiteral(") values");
}

QString InsertStatementWriter::GetInsertSQL(const Fields &fields, const QString &tableName, QString *problem) const
{
    // Built in a buffer that keeps its room from row to row, and handed out
    // as a share of it: a literal asks for room for its worst case, which a
    // fresh string would have to grow into for most rows. Whoever keeps a
    // statement past the row keeps a copy of just its length
    // (keptStatement()); the buffer is then still shared here, and the next
    // row gets a new one of the same room.
    QString &statement = m_statement;
    if (statement.isDetached()) {
        statement.resize(0);
    } else {
        const qsizetype room = statement.capacity();
        statement = QString();
        statement.reserve(room);
    }
    if (m_prefixTable != tableName || m_prefix.isEmpty()) {
        m_prefixTable = tableName;
        m_prefix = insertPrefix(tableName) + QLatin1Char('(');
        m_utf8Prefix = m_prefix.toUtf8();
    }
    statement += m_prefix;
    Utf16Output output(statement);
    appendValues(output, fields, problem, true);
    return statement;
}

QString InsertStatementWriter::insertText(const Fields &fields, const QString &tableName) const
{
    QString statement = insertPrefix(tableName) + QLatin1Char('(');
    Utf16Output output(statement);
    appendValues(output, fields, nullptr, false);
    return statement;
}

QByteArrayView InsertStatementWriter::insertUtf8(const Fields &fields, const QString &tableName,
                                                 QString *problem) const
{
    if (m_prefixTable != tableName || m_prefix.isEmpty()) {
        m_prefixTable = tableName;
        m_prefix = insertPrefix(tableName) + QLatin1Char('(');
        m_utf8Prefix = m_prefix.toUtf8();
    }
    // The bytes keep their room from row to row: nobody keeps them past it.
    m_utf8.resize(0);
    {
        Utf8Output output(m_utf8);
        output.append(QLatin1String(m_utf8Prefix));
        appendValues(output, fields, problem, true);
    }
    return m_utf8;
}

template<typename Output>
void InsertStatementWriter::appendValues(Output &out, const Fields &fields, QString *problem, bool noting) const
{
    for (int i = 0; i < fields.count(); ++i) {
        if (i > 0)
            out.put(',');
        QString valueProblem;
        if (!appendFieldValue(out, fields.item(i), &valueProblem, noting))
            out.appendAscii(QLatin1String("''"));
        if (problem && problem->isEmpty())
            *problem = valueProblem;
    }
    out.appendAscii(QLatin1String(");"));
}

QString InsertStatementWriter::ConvFieldValue(const Field &iField, QString *problem) const
{
    QString literal;
    Utf16Output output(literal);
    if (!appendFieldValue(output, iField, problem, true))
        return QString();
    return literal;
}

template<typename Output>
bool InsertStatementWriter::appendFieldValue(Output &out, const Field &iField, QString *problem, bool noting) const
{
    const QVariant &value = iField.value();
    if (value.isNull()) {
        out.appendAscii(QLatin1String("NULL"));
        return true;
    }

    const auto unwritable = [&](const QString &what) {
        if (problem)
            *problem = QStringLiteral("column %1: %2").arg(iField.name(), what);
        return false;
    };
    const auto unwritableText = [&](const QString &string, qsizetype lone) {
        return unwritable(QStringLiteral("the text holds a lone UTF-16 surrogate (U+%1 at character %2), which "
                                         "UTF-8 cannot hold")
                                  .arg(string[lone].unicode(), 4, 16, QLatin1Char('0'))
                                  .arg(lone + 1));
    };
    // A character the destination's text cannot hold is no part of any
    // literal, and never dropped in silence.
    const auto unholdableText = [&](qsizetype at) {
        return unwritable(QStringLiteral("the text holds a NUL (at character ") + QString::number(at + 1)
                          + QStringLiteral("), which ") + m_dialect.serverName() + QStringLiteral(" text cannot hold"));
    };
    const auto quotedFlag = [&](bool set) {
        appendQuoted(out, set ? QLatin1String("1") : QLatin1String("0"));
        return true;
    };
    AsciiBuffer text;
    const auto quotedText = [&] {
        appendQuoted(out, text.view());
        return true;
    };

    switch (iField.type()) {
    case Ado::adBoolean:
        return quotedFlag(value.toBool());
    case Ado::adDBTimeStamp:
        if (value.metaType().id() == QMetaType::QString && iField.numericScale() > 0) {
            bool rounded = false;
            const std::optional<QString> text =
                    fractionalTimestamp(value.toString(), m_dialect.fractionalSecondDigits(), rounded);
            if (!text)
                return unwritable(QStringLiteral("'%1' is not a date").arg(value.toString()));
            if (rounded && noting)
                noteRounding(iField.name(), value.toString(), *text,
                             QStringLiteral("fractional digits of a second than the destination keeps (%1)")
                                     .arg(m_dialect.fractionalSecondDigits()));
            appendQuoted(out, QLatin1String(text->toLatin1()));
            return true;
        }
        [[fallthrough]];
    case Ado::adDate:
        // A part of a millisecond comes as text: kept to the millisecond, and said.
        if (value.metaType().id() == QMetaType::QString && isFractionalTimestamp(value.toString())) {
            bool rounded = false;
            const std::optional<QString> text = fractionalTimestamp(value.toString(), dateDigits, rounded);
            if (!text)
                return unwritable(QStringLiteral("'%1' is not a date").arg(value.toString()));
            if (rounded && noting)
                noteRounding(iField.name(), value.toString(), *text,
                             QStringLiteral("fractional digits of a second than the destination keeps (%1)")
                                     .arg(dateDigits));
            appendQuoted(out, QLatin1String(text->toLatin1()));
            return true;
        }
        [[fallthrough]];
    case Ado::adDBDate:
    case Ado::adDBTime: {
        const std::optional<QDateTime> date = toDateTime(value);
        if (!date || !date->isValid())
            return unwritable(QStringLiteral("'%1' is not a date").arg(value.toString()));
        putDate(*date,
                iField.type() == Ado::adDBDate   ? DateParts::Date
                        : iField.type() == Ado::adDBTime ? DateParts::Time
                        : iField.type() == Ado::adDate   ? DateParts::DateAndTimeToTheMillisecond
                                                         : DateParts::DateAndTime,
                text);
        return quotedText();
    }
    case Ado::adBinary:
    case Ado::adVarBinary:
    case Ado::adLongVarBinary:
        m_dialect.appendBinaryLiteral(out, value.toByteArray());
        return true;
    default:
        break;
    }

    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return quotedFlag(value.toBool());
    case QMetaType::Int:
        // Most numbers of the source: read where the value keeps them.
        text.putNumber(*static_cast<const int *>(value.constData()));
        return quotedText();
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::Char: {
        text.putNumber(value.toLongLong());
        return quotedText();
    }
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        text.putNumber(value.toULongLong());
        return quotedText();
    case QMetaType::Float:
        if (value.toFloat() == 0 && std::signbit(value.toFloat()) && !m_dialect.keepsNegativeZero()) {
            if (noting)
                noteNegativeZero(iField.name());
            appendQuoted(out, QLatin1String("0"));
            return true;
        }
        if (m_dialect.appendExactDouble(out, double(value.toFloat())))
            return true;
        if (singleText(value.toFloat(), text))
            return quotedText();
        return appendNonFinite(out, iField, double(value.toFloat()), problem);
    case QMetaType::Double:
        if (value.toDouble() == 0 && std::signbit(value.toDouble()) && !m_dialect.keepsNegativeZero()) {
            if (noting)
                noteNegativeZero(iField.name());
            appendQuoted(out, QLatin1String("0"));
            return true;
        }
        if (m_dialect.appendExactDouble(out, value.toDouble()))
            return true;
        if (shortestText(value.toDouble(), text))
            return quotedText();
        return appendNonFinite(out, iField, value.toDouble(), problem);
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        putDate(*toDateTime(value), DateParts::DateAndTime, text);
        return quotedText();
    case QMetaType::QByteArray:
        m_dialect.appendBinaryLiteral(out, value.toByteArray());
        return true;
    case QMetaType::QString: {
        const QString &string = *static_cast<const QString *>(value.constData());
        // Exact decimal text of a number stays as it is, without the national prefix.
        if (isNumericType(iField.type()) && isNumberText(string)) {
            const int scale = iField.numericScale();
            if ((iField.type() == Ado::adNumeric || iField.type() == Ado::adDecimal) && iField.precision() > 0) {
                // More decimals than the column keeps are rounded here, and
                // said, rather than by the server in silence; more whole
                // digits than it keeps have no literal.
                const QString kept = roundedDecimal(string, scale);
                if (wholeDigits(kept) > iField.precision() - scale)
                    return unwritable(QStringLiteral("%1 does not fit decimal(%2,%3)")
                                              .arg(string)
                                              .arg(iField.precision())
                                              .arg(scale));
                if (kept != string) {
                    if (noting)
                        noteRounding(iField.name(), string, kept,
                                     QStringLiteral("decimals than the destination keeps (%1)").arg(scale));
                    m_dialect.appendQuotedLiteral(out, kept);
                    return true;
                }
            }
            m_dialect.appendQuotedLiteral(out, string);
        }
        else if (const qsizetype lone = loneSurrogate(string); lone >= 0)
            return unwritableText(string, lone);
        else if (const qsizetype nul = m_dialect.unholdableCharacter(string); nul >= 0)
            return unholdableText(nul);
        else
            m_dialect.appendTextLiteral(out, string);
        return true;
    }
    default: {
        const QString string = value.toString();
        if (const qsizetype lone = loneSurrogate(string); lone >= 0)
            return unwritableText(string, lone);
        if (const qsizetype nul = m_dialect.unholdableCharacter(string); nul >= 0)
            return unholdableText(nul);
        m_dialect.appendTextLiteral(out, string);
        return true;
    }
    }
}

template<typename Output>
bool InsertStatementWriter::appendNonFinite(Output &out, const Field &iField, double value, QString *problem) const
{
    const QString &literal = m_dialect.nonFiniteLiteral(value);
    if (!literal.isEmpty()) {
        out.appendAscii(QLatin1String(literal.toLatin1()));
        return true;
    }
    // The value's own name stands in its place, so that the row kept for
    // the user still says what it held; the row itself is refused.
    const QLatin1String name = std::isnan(value) ? QLatin1String("NaN")
            : value > 0                          ? QLatin1String("Infinity")
                                                 : QLatin1String("-Infinity");
    appendQuoted(out, name);
    if (problem)
        *problem = QStringLiteral("column %1: %2 is not a number %3 can hold")
                           .arg(iField.name(), name, m_dialect.serverName());
    return true;
}

void InsertStatementWriter::noteRounding(const QString &column, const QString &from, const QString &to,
                                         const QString &kept) const
{
    for (Rounding &rounding : m_roundings) {
        if (rounding.column == column) {
            ++rounding.count;
            return;
        }
    }
    m_roundings.append({column, 1, from, to, kept});
}

void InsertStatementWriter::noteNegativeZero(const QString &column) const
{
    for (auto &[name, count] : m_negativeZeros) {
        if (name == column) {
            ++count;
            return;
        }
    }
    m_negativeZeros.append({column, 1});
}

QStringList InsertStatementWriter::roundingWarnings() const
{
    QStringList warnings;
    for (const Rounding &rounding : m_roundings)
        warnings.append(QStringLiteral("column '%1': %2 values have more %3 and were rounded, first: %4 to %5")
                                .arg(rounding.column)
                                .arg(rounding.count)
                                .arg(rounding.kept, rounding.first, rounding.firstRounded));
    for (const auto &[column, count] : m_negativeZeros)
        warnings.append(QStringLiteral("column '%1': %2 values are -0, which the destination keeps as 0, without "
                                       "the sign")
                                .arg(column)
                                .arg(count));
    return warnings;
}

QString InsertStatementWriter::ConvDate(const QDateTime &date)
{
    AsciiBuffer text;
    putDate(date, DateParts::DateAndTime, text);
    return QString(text.view());
}
