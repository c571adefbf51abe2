#include "connectivity/jet/JetIndexDefinitions.h"

#include "connectivity/jet/JetValueDecoder.h"

#include <QtEndian>

namespace {

// Facts of the Jet 4 table definition.
constexpr int columnCountOffset = 0x2d;
constexpr int indexCountOffset = 0x2f;
constexpr int realIndexCountOffset = 0x33;
constexpr int realIndexRowsOffset = 0x3f;
constexpr int realIndexRowsSize = 12;
constexpr int columnEntrySize = 25;
constexpr int realIndexEntrySize = 52;
constexpr int realIndexKeys = 10;
constexpr int realIndexFlagsOffset = 46;
constexpr quint8 uniqueFlag = 0x01;
constexpr quint16 noColumn = 0xFFFF;
constexpr int indexEntrySize = 28;
constexpr int indexRealNumberOffset = 8;
constexpr int indexTypeOffset = 23;

// Reads little-endian numbers and names in order, refusing to pass the end.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}

    bool has(qsizetype n) const { return m_at >= 0 && n >= 0 && m_at + n <= m_bytes.size(); }
    const uchar *at(qsizetype offset) const { return reinterpret_cast<const uchar *>(m_bytes.constData()) + offset; }
    qsizetype position() const { return m_at; }
    void skip(qsizetype n) { m_at += n; }
    std::optional<QString> name()
    {
        if (!has(2))
            return std::nullopt;
        const int length = qFromLittleEndian<quint16>(at(m_at));
        m_at += 2;
        if (!has(length))
            return std::nullopt;
        const QString text = JetValueDecoder::jet4Text(m_bytes.constData() + m_at, length);
        m_at += length;
        return text;
    }

private:
    const QByteArray &m_bytes;
    qsizetype m_at = 0;
};

} // namespace

std::optional<QList<JetIndexDefinition>> JetIndexDefinitions::parse(const QByteArray &definition)
{
    Reader read(definition);
    if (!read.has(realIndexRowsOffset))
        return std::nullopt;
    const int columns = qFromLittleEndian<quint16>(read.at(columnCountOffset));
    const qint64 indexes = qFromLittleEndian<quint32>(read.at(indexCountOffset));
    const qint64 realIndexes = qFromLittleEndian<quint32>(read.at(realIndexCountOffset));
    if (indexes > 1000 || realIndexes > 1000)
        return std::nullopt;

    read.skip(realIndexRowsOffset + realIndexes * realIndexRowsSize + qint64(columns) * columnEntrySize);
    for (int c = 0; c < columns; ++c) {
        if (!read.name())
            return std::nullopt;
    }
    struct RealIndex
    {
        QList<int> columns;
        QList<bool> descending;
        bool unique = false;
    };
    QList<RealIndex> real;
    for (qint64 r = 0; r < realIndexes; ++r) {
        if (!read.has(realIndexEntrySize))
            return std::nullopt;
        const uchar *entry = read.at(read.position());
        RealIndex index;
        for (int k = 0; k < realIndexKeys; ++k) {
            const quint16 column = qFromLittleEndian<quint16>(entry + 4 + 3 * k);
            if (column != noColumn) {
                index.columns.append(column);
                // The byte after the number is 1 for a column sorting ascending.
                index.descending.append(entry[4 + 3 * k + 2] == 0);
            }
        }
        index.unique = (entry[realIndexFlagsOffset] & uniqueFlag) != 0;
        real.append(index);
        read.skip(realIndexEntrySize);
    }
    QList<JetIndexDefinition> result;
    QList<qint64> realNumbers;
    for (qint64 i = 0; i < indexes; ++i) {
        if (!read.has(indexEntrySize))
            return std::nullopt;
        const uchar *entry = read.at(read.position());
        JetIndexDefinition index;
        index.type = entry[indexTypeOffset];
        result.append(index);
        realNumbers.append(qFromLittleEndian<quint32>(entry + indexRealNumberOffset));
        read.skip(indexEntrySize);
    }
    for (qint64 i = 0; i < indexes; ++i) {
        const std::optional<QString> name = read.name();
        if (!name || realNumbers[i] >= real.size())
            return std::nullopt;
        result[i].name = *name;
        result[i].columnNumbers = real[realNumbers[i]].columns;
        result[i].descending = real[realNumbers[i]].descending;
        result[i].unique = real[realNumbers[i]].unique;
    }
    return result;
}
