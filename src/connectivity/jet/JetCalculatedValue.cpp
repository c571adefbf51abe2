/*
 * Turns the stored bytes of a calculated column into a value. resultBytes strips the header and
 * yields a view into the caller's buffer, which must outlive it; decode then reads that view by
 * result type, passing Decimal to decimal and the text, date, currency and GUID forms to
 * JetValueDecoder. Throughout, an empty optional means the bytes cannot be read, while a null
 * QVariant inside a filled one means the value is Null.
 */
#include "connectivity/jet/JetCalculatedValue.h"

#include "connectivity/access/AdoConstants.h"
#include "connectivity/jet/JetValueDecoder.h"

#include <QtEndian>
#include <cstring>

int JetCalculatedValue::adoType(int resultType)
{
    switch (resultType) {
    case Boolean: return Ado::adBoolean;
    case Byte: return Ado::adUnsignedTinyInt;
    case Integer: return Ado::adSmallInt;
    case Long: return Ado::adInteger;
    case Currency: return Ado::adCurrency;
    case Single: return Ado::adSingle;
    case Double: return Ado::adDouble;
    case Date: return Ado::adDate;
    case Text: return Ado::adVarWChar;
    case Memo: return Ado::adLongVarWChar;
    case Guid: return Ado::adGUID;
    case Decimal: return Ado::adNumeric;
    case BigInt: return Ado::adBigInt;
    default: return Ado::adEmpty;
    }
}

std::optional<QByteArrayView> JetCalculatedValue::resultBytes(QByteArrayView stored)
{
    if (stored.size() < resultOffset)
        return std::nullopt;
    const quint32 length = qFromLittleEndian<quint32>(stored.data() + lengthOffset);
    // The subtraction cannot go negative after the check above. The length stays unsigned, so a
    // huge one fails here instead of becoming a negative size. A 24-byte value allows a length of
    // up to 4; bytes beyond the recorded length are ignored.
    if (length > quint32(stored.size() - resultOffset))
        return std::nullopt;
    return stored.sliced(resultOffset, qsizetype(length));
}

std::optional<QString> JetCalculatedValue::decimal(QByteArrayView result)
{
    if (result.size() < 16)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(result.data());
    const int scale = bytes[2];
    if (scale > 28)
        return std::nullopt;
    // The layout of a stored Decimal: a sign byte, then the magnitude in four
    // 32-bit words, the most significant first.
    uchar stored[JetValueDecoder::decimalBytes] = {};
    // Only the top bit carries the sign, so the other bits of this byte are dropped.
    stored[0] = bytes[3] & 0x80;
    const quint32 high = qFromLittleEndian<quint32>(bytes + 4);
    const quint64 low = qFromLittleEndian<quint64>(bytes + 8);
    // The words run from most to least significant, but each is little-endian inside. For 12.34
    // the scale is 2 and low is 1234, so bytes 5 to 12 are zero and 13 to 16 hold D2 04 00 00.
    // Bytes 1 to 4 keep their initial zeros, as the source has only 96 bits of magnitude.
    qToLittleEndian<quint32>(high, stored + 5);
    qToLittleEndian<quint32>(quint32(low >> 32), stored + 9);
    qToLittleEndian<quint32>(quint32(low), stored + 13);
    return JetValueDecoder::decimal(stored, scale);
}

std::optional<QVariant> JetCalculatedValue::decode(QByteArrayView result, int resultType)
{
    const auto *data = reinterpret_cast<const uchar *>(result.data());
    const qsizetype size = result.size();
    // This comes before the switch, so Boolean and Byte can read data[0] without a size check of
    // their own. An unknown type with no bytes also gives Null here, not a failure.
    if (size == 0)
        return resultType == Text || resultType == Memo ? QVariant(QString(QLatin1String(""))) : QVariant();
    // Longer results pass too: the fixed-size cases read their leading bytes and ignore the rest.
    const auto fixed = [&](qsizetype bytes) { return size >= bytes; };
    switch (resultType) {
    case Boolean:
        return QVariant(data[0] != 0);
    case Byte:
        return QVariant(int(data[0]));
    case Integer:
        if (!fixed(2))
            return std::nullopt;
        return QVariant(int(qFromLittleEndian<qint16>(data)));
    case Long:
        if (!fixed(4))
            return std::nullopt;
        return QVariant(int(qFromLittleEndian<qint32>(data)));
    case BigInt:
        if (!fixed(8))
            return std::nullopt;
        return QVariant(qlonglong(qFromLittleEndian<qint64>(data)));
    case Currency:
        if (!fixed(8))
            return std::nullopt;
        return QVariant(JetValueDecoder::currency(qFromLittleEndian<qint64>(data)));
    case Single: {
        if (!fixed(4))
            return std::nullopt;
        const quint32 bits = qFromLittleEndian<quint32>(data);
        float value;
        // Reading the bits as an integer first settles the byte order on any host; 0x3F800000 then
        // becomes 1.0.
        std::memcpy(&value, &bits, sizeof value);
        return QVariant(value);
    }
    case Double:
    case Date: {
        if (!fixed(8))
            return std::nullopt;
        const quint64 bits = qFromLittleEndian<quint64>(data);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (resultType == Double)
            return QVariant(value);
        // A date is stored as a double, and one that dateTime cannot convert fails the value
        // instead of becoming Null.
        const std::optional<QDateTime> when = JetValueDecoder::dateTime(value);
        if (!when)
            return std::nullopt;
        return QVariant(*when);
    }
    case Text:
    case Memo:
        return QVariant(JetValueDecoder::jet4Text(result.data(), size));
    case Guid:
        if (!fixed(JetValueDecoder::guidBytes))
            return std::nullopt;
        return QVariant(JetValueDecoder::guid(data));
    case Decimal: {
        const std::optional<QString> text = decimal(result);
        if (!text)
            return std::nullopt;
        return QVariant(*text);
    }
    default:
        return std::nullopt;
    }
}
