#include "engine/verify/CanonicalValue.h"

#include "connectivity/access/AdoConstants.h"

#include <QDateTime>
#include <cstring>

namespace {

void tagged(QByteArray &row, char tag, const QByteArray &bytes)
{
    row += tag;
    row += QByteArray::number(bytes.size());
    row += ':';
    row += bytes;
}

bool isText(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QString || value.metaType().id() == QMetaType::QByteArray;
}

// A number's text without a leading "+", trailing decimal zeros or a bare
// decimal point, and "-0" as "0": decimal(19,4) gives "12.5000" for the
// source's "12.5".
QByteArray decimalText(const QVariant &value)
{
    QByteArray text = value.toString().trimmed().toLatin1();
    if (text.startsWith('+'))
        text.remove(0, 1);
    if (text.contains('.') && !text.contains('e') && !text.contains('E')) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    if (text == "-0" || text.isEmpty())
        text = "0";
    return text;
}

// Text as UTF-8: bytes a server handed over as they are stored (its text
// read as a blob) stay those bytes.
QByteArray utf8Of(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QByteArray)
        return value.toByteArray();
    return value.toString().toUtf8();
}

bool truthOf(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        return text.toLongLong() != 0;
    }
    return value.toBool();
}

// The date and time to the second, "yyyy-MM-dd HH:mm:ss"; a server's text of
// it is cut to the same length.
QByteArray dateTimeText(const QVariant &value, int adoType)
{
    if (isText(value)) {
        const QByteArray text = value.toString().trimmed().toLatin1();
        const int length = adoType == Ado::adDBDate ? 10 : adoType == Ado::adDBTime ? 8 : 19;
        return text.left(length);
    }
    if (adoType == Ado::adDBTime) {
        const QTime time = value.metaType().id() == QMetaType::QTime ? value.toTime() : value.toDateTime().time();
        return QString::asprintf("%02d:%02d:%02d", time.hour(), time.minute(), time.second()).toLatin1();
    }
    const QDateTime moment = value.metaType().id() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0))
                                                                       : value.toDateTime();
    const QDate date = moment.date();
    if (adoType == Ado::adDBDate)
        return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day()).toLatin1();
    const QTime time = moment.time();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(), time.hour(),
                             time.minute(), time.second())
            .toLatin1();
}

// A Date/Time to the millisecond, "yyyy-MM-dd HH:mm:ss.zzz", as its column
// keeps it: a text with more fractional digits is rounded half up, as the
// value was when it was written.
QByteArray millisecondText(const QVariant &value)
{
    if (!isText(value)) {
        const QDateTime moment = value.metaType().id() == QMetaType::QDate
                ? QDateTime(value.toDate(), QTime(0, 0), Qt::UTC)
                : value.toDateTime();
        return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    }
    const QString text = value.toString().trimmed();
    QDateTime moment = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid())
        return text.toLatin1();
    int msecs = 0;
    if (text.size() > 20 && text[19] == u'.') {
        const QString digits = (text.mid(20) + QStringLiteral("0000")).left(4);
        msecs = digits.left(3).toInt() + (digits[3] >= u'5' ? 1 : 0);
    }
    return moment.addMSecs(msecs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
}

} // namespace

void CanonicalValue::append(QByteArray &row, const QVariant &value, int adoType, bool signedZero)
{
    if (value.isNull()) {
        row += 'N';
        return;
    }
    switch (adoType) {
    case Ado::adBoolean:
        row += truthOf(value) ? "b1" : "b0";
        return;
    case Ado::adSingle: {
        float single = float(value.toDouble());
        if (single == 0 && !signedZero)
            single = 0;
        char bits[sizeof single];
        std::memcpy(bits, &single, sizeof single);
        tagged(row, 'f', QByteArray(bits, sizeof bits));
        return;
    }
    case Ado::adDouble: {
        double number = value.toDouble();
        if (number == 0 && !signedZero)
            number = 0;
        char bits[sizeof number];
        std::memcpy(bits, &number, sizeof number);
        tagged(row, 'd', QByteArray(bits, sizeof bits));
        return;
    }
    case Ado::adTinyInt:
    case Ado::adSmallInt:
    case Ado::adInteger:
    case Ado::adBigInt:
    case Ado::adUnsignedTinyInt:
    case Ado::adUnsignedSmallInt:
    case Ado::adUnsignedInt:
    case Ado::adUnsignedBigInt:
    case Ado::adCurrency:
    case Ado::adDecimal:
    case Ado::adNumeric:
        tagged(row, 'n', decimalText(value));
        return;
    case Ado::adDate:
        tagged(row, 't', millisecondText(value));
        return;
    case Ado::adDBDate:
    case Ado::adDBTime:
    case Ado::adDBTimeStamp:
        tagged(row, 't', dateTimeText(value, adoType));
        return;
    case Ado::adBinary:
    case Ado::adVarBinary:
    case Ado::adLongVarBinary:
        tagged(row, 'x', value.toByteArray());
        return;
    case Ado::adChar:
    case Ado::adWChar: {
        // A fixed-width column may give its value padded or not; the
        // padding is no part of the value.
        QByteArray text = utf8Of(value);
        while (text.endsWith(' '))
            text.chop(1);
        tagged(row, 's', text);
        return;
    }
    default:
        tagged(row, 's', utf8Of(value));
        return;
    }
}
