// The value literals. The column's ADO type decides first (Yes/No, dates,
// binaries); otherwise the type of the value itself does, so that a provider
// that hands a number as text, or a date as a QDate, is written just as well.
#include "engine/InsertStatementWriter.h"

#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Fields.h"
#include "engine/SqlDialect.h"

#include <QDateTime>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Day 0 of the source's dates: a time-only value is a time on this day.
const QDate dayZero(1899, 12, 30);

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

bool isNumberText(const QString &text)
{
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    return number.match(text).hasMatch();
}

// The shortest text that reads back as the same value, in the C locale.
template<typename Number>
std::optional<QString> shortestText(Number value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return std::nullopt;
    return QString::fromLatin1(buffer, int(end - buffer));
}

// Servers read a number in double precision and narrow it to a single
// afterwards, refusing a double beyond the single's range: the single's own
// shortest text serves when it survives that road, else the shortest text of
// its exact value as a double, which always does.
std::optional<QString> singleText(float value)
{
    const std::optional<QString> text = shortestText(value);
    if (!text)
        return std::nullopt;
    const double read = text->toDouble();
    if (float(read) == value && std::fabs(read) <= double(std::numeric_limits<float>::max()))
        return text;
    return shortestText(double(value));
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

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

} // namespace

QString InsertStatementWriter::GetInsertSQL(const Fields &fields, const QString &tableName, QString *problem) const
{
    QString statement = QStringLiteral("Insert into ") + tableName + QStringLiteral(" values(");
    for (int i = 0; i < fields.count(); ++i) {
        if (i > 0)
            statement += QLatin1Char(',');
        QString valueProblem;
        const QString literal = ConvFieldValue(fields.item(i), &valueProblem);
        if (!valueProblem.isEmpty()) {
            statement += QStringLiteral("''");
            if (problem && problem->isEmpty())
                *problem = valueProblem;
        } else {
            statement += literal;
        }
    }
    return statement + QStringLiteral(");");
}

QString InsertStatementWriter::ConvFieldValue(const Field &iField, QString *problem) const
{
    const QVariant &value = iField.value();
    if (value.isNull())
        return QStringLiteral("NULL");

    const auto unwritable = [&](const QString &what) {
        if (problem)
            *problem = QStringLiteral("column %1: %2").arg(iField.name(), what);
        return QString();
    };
    const auto quoted = [&](const QString &text) { return m_dialect.quotedLiteral(text); };

    switch (iField.type()) {
    case Ado::adBoolean:
        return quoted(value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    case Ado::adDate:
    case Ado::adDBTimeStamp:
    case Ado::adDBDate:
    case Ado::adDBTime: {
        const std::optional<QDateTime> date = toDateTime(value);
        if (!date || !date->isValid())
            return unwritable(QStringLiteral("'%1' is not a date").arg(value.toString()));
        const QString text = ConvDate(*date);
        if (iField.type() == Ado::adDBDate)
            return quoted(text.left(text.indexOf(QLatin1Char(' '))));
        if (iField.type() == Ado::adDBTime)
            return quoted(text.mid(text.indexOf(QLatin1Char(' ')) + 1));
        return quoted(text);
    }
    case Ado::adBinary:
    case Ado::adVarBinary:
    case Ado::adLongVarBinary:
        return m_dialect.binaryLiteral(value.toByteArray());
    default:
        break;
    }

    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return quoted(value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::Char:
        return quoted(QString::number(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return quoted(QString::number(value.toULongLong()));
    case QMetaType::Float:
        if (const std::optional<QString> text = singleText(value.toFloat()))
            return quoted(*text);
        return unwritable(QStringLiteral("%1 is not a finite number").arg(value.toFloat()));
    case QMetaType::Double:
        if (const std::optional<QString> text = shortestText(value.toDouble()))
            return quoted(*text);
        return unwritable(QStringLiteral("%1 is not a finite number").arg(value.toDouble()));
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return quoted(ConvDate(*toDateTime(value)));
    case QMetaType::QByteArray:
        return m_dialect.binaryLiteral(value.toByteArray());
    case QMetaType::QString: {
        const QString text = value.toString();
        // Exact decimal text of a number stays as it is, without the national prefix.
        if (isNumericType(iField.type()) && isNumberText(text))
            return quoted(text);
        return m_dialect.textLiteral(text);
    }
    default:
        return m_dialect.textLiteral(value.toString());
    }
}

QString InsertStatementWriter::ConvDate(const QDateTime &date)
{
    const QDate day = date.date();
    const QTime time = date.time();
    const int year = day.year();
    const QString yearText = (year < 0 ? QStringLiteral("-") : QString())
            + QString::number(std::abs(year)).rightJustified(4, QLatin1Char('0'));
    return yearText + QLatin1Char('-') + twoDigits(day.month()) + QLatin1Char('-') + twoDigits(day.day())
            + QLatin1Char(' ') + twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute())
            + QLatin1Char(':') + twoDigits(time.second());
}
