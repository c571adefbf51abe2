#include "connectivity/jet/JetPropertyBlock.h"

#include <QtEndian>
#include <cstring>

namespace {

// Value types of a property record, as libmdb numbers column types, and the
// bytes libmdb reads for each whatever the record's size says.
constexpr int boolType = 1;
constexpr int currencyType = 5;
constexpr int decimalType = 16;

int fixedWidth(int type)
{
    switch (type) {
    case boolType: return 1;   // the value byte is read even for size 0
    case 2: return 1;          // Byte
    case 3: return 2;          // Integer
    case 4: return 4;          // Long Integer
    case currencyType: return 8;
    case 6: return 4;          // Single
    case 7: return 8;          // Double
    case 8: return 8;          // Date/Time
    case 15: return 16;        // Replication ID
    case decimalType: return 17;
    case 18: return 4;         // complex (attachment, multi-value) id
    default: return 0;         // text, memo, binary and OLE read their size
    }
}

quint16 u16(const uchar *at)
{
    return qFromLittleEndian<quint16>(at);
}

} // namespace

QString JetPropertyBlock::problem(const QByteArray &block)
{
    const qint64 size = block.size();
    if (size <= signatureBytes)
        return QString();
    if (std::memcmp(block.constData(), "KKD", signatureBytes) != 0
        && std::memcmp(block.constData(), "MR2", signatureBytes) != 0)
        return QString();
    const auto *bytes = reinterpret_cast<const uchar *>(block.constData());
    bool haveNames = false;
    int nameCount = 0;
    for (qint64 pos = signatureBytes; pos < size;) {
        if (pos + chunkHeaderBytes > size)
            return QStringLiteral("a property chunk at byte %1 is cut off by the end of its block").arg(pos);
        const quint32 length = qFromLittleEndian<quint32>(bytes + pos);
        const quint16 type = u16(bytes + pos + 4);
        if (length < quint32(chunkHeaderBytes))
            return QStringLiteral("a property chunk at byte %1 has a length of %2, less than its own header")
                    .arg(pos)
                    .arg(length);
        if (qint64(length) > size - pos)
            return QStringLiteral("a property chunk at byte %1 of length %2 runs past the end of its %3-byte block")
                    .arg(pos)
                    .arg(length)
                    .arg(size);
        const uchar *data = bytes + pos + chunkHeaderBytes;
        const qint64 dataSize = qint64(length) - chunkHeaderBytes;
        QString wrong;
        if (type == namesChunk) {
            haveNames = true;
            wrong = namesProblem(data, dataSize, &nameCount);
        } else if (type <= lastValuesChunk && haveNames) {
            // libmdb skips values that come before any names.
            wrong = valuesProblem(data, dataSize, nameCount);
        }
        if (!wrong.isEmpty())
            return QStringLiteral("the property chunk at byte %1 %2").arg(pos).arg(wrong);
        pos += length;
    }
    return QString();
}

QString JetPropertyBlock::namesProblem(const uchar *names, qint64 size, int *count)
{
    *count = 0;
    for (qint64 pos = 0; pos < size; ++*count) {
        if (pos + nameLengthBytes > size)
            return QStringLiteral("has a property name cut off by its end");
        const quint16 length = u16(names + pos);
        pos += nameLengthBytes;
        if (length > size - pos)
            return QStringLiteral("has a property name of %1 bytes that runs past its end").arg(length);
        pos += length;
    }
    return QString();
}

QString JetPropertyBlock::valuesProblem(const uchar *values, qint64 size, int nameCount)
{
    if (size < valuesHeaderBytes)
        return QStringLiteral("is too short for its header");
    const quint16 nameLength = u16(values + valuesNameLengthOffset);
    if (nameLength > size - valuesHeaderBytes)
        return QStringLiteral("has an object name of %1 bytes that runs past its end").arg(nameLength);
    for (qint64 pos = valuesHeaderBytes + nameLength; pos < size;) {
        if (pos + recordHeaderBytes > size)
            return QStringLiteral("has a property record cut off by its end");
        const quint16 length = u16(values + pos);
        if (length < recordHeaderBytes)
            return QStringLiteral("has a property record of length %1, less than its own header").arg(length);
        if (length > size - pos)
            return QStringLiteral("has a property record of length %1 that runs past its end").arg(length);
        // libmdb stops reading a chunk at a record that names no property or
        // whose value does not fit; neither harms it.
        const int type = int(qint8(values[pos + recordTypeOffset]));
        const quint16 name = u16(values + pos + recordNameOffset);
        const quint16 valueSize = u16(values + pos + recordSizeOffset);
        if (name >= nameCount || pos + recordHeaderBytes + valueSize > size)
            return QString();
        const int width = fixedWidth(type);
        if (recordHeaderBytes + width > length)
            return QStringLiteral("has a property value of type %1 shorter than its type").arg(type);
        if ((type == currencyType || type == decimalType) && pos + recordHeaderBytes + width > pageBufferBytes)
            return QStringLiteral("has a property value of type %1 that libmdb cannot reach").arg(type);
        pos += length;
    }
    return QString();
}
