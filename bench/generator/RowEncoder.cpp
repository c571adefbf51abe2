// Row layout: [column count][fixed][variable][offsets, last first][count][null mask].
#include "RowEncoder.h"

#include "DataPage.h"
#include "PageBytes.h"

#include <stdexcept>

using namespace Jet4;

namespace {
// Builds the bytes of one row from a list of values in column order. The constructor fixes the
// layout, and encode() then fills the fixed area in place through putFixed(), appends the variable
// values from variableBytes(), then their offsets, and ends with the null mask. Long memo and OLE
// values leave through the store callback while the row is being built, so encoding a row can also
// put data on other pages. The schema is held by reference and must outlive the encoder.
std::invalid_argument valueError(const TableSchema &schema, int column, const char *what)
{
    return std::invalid_argument((schema.name + "." + schema.columns[std::size_t(column)].name + ": ").toStdString()
                                 + what);
}
} // namespace

RowEncoder::RowEncoder(const TableSchema &schema, LongValueStore longValues)
    : m_schema(schema)
    , m_longValues(std::move(longValues))
{
    // Long, Yes/No, Text, Integer gives fixed offsets 0, -1, -1, 4 and variable indexes -1, -1, 0,
    // -1, with a fixed area of 6 bytes. Yes/No takes no room there, hence its -1.
    for (const ColumnDef &c : schema.columns) {
        if (isFixedLength(c.type)) {
            m_fixedOffset.push_back(c.type == TypeBoolean ? -1 : m_fixedSize);
            m_variableIndex.push_back(-1);
            m_fixedSize += fixedSize(c.type);
        } else {
            m_fixedOffset.push_back(-1);
            m_variableIndex.push_back(m_variableCount++);
            m_variableColumns.push_back(int(m_variableIndex.size()) - 1);
        }
    }
}

std::string RowEncoder::encodeText(const QString &text)
{
    // The marker costs two bytes, so the narrow form only wins from three characters on: 5 bytes
    // against 6, while two characters take 4 either way.
    bool narrow = text.size() > 2;
    // One zero character, or one above 0xFF, turns the whole text to UTF-16LE; the two forms are
    // not mixed within a value.
    for (QChar ch : text)
        if (ch.unicode() == 0 || ch.unicode() > 0xFF) {
            narrow = false;
            break;
        }
    std::string out;
    if (narrow) {
        out.reserve(std::size_t(text.size()) + 2);
        out.push_back(char(CompressedTextMarker[0]));
        out.push_back(char(CompressedTextMarker[1]));
        for (QChar ch : text)
            out.push_back(char(ch.unicode()));
    } else {
        out.reserve(std::size_t(text.size()) * 2);
        for (QChar ch : text) {
            out.push_back(char(ch.unicode() & 0xFF));
            out.push_back(char(ch.unicode() >> 8));
        }
    }
    return out;
}

void RowEncoder::putFixed(std::string &row, int column, const Value &value) const
{
    const ColumnDef &c = m_schema.columns[std::size_t(column)];
    // Fixed offsets count from the end of the column count. The pointer holds only while the row
    // does not grow, which is why encode() fills the fixed columns before it appends anything.
    auto *at = reinterpret_cast<std::uint8_t *>(row.data()) + RowColumnCountSize + m_fixedOffset[std::size_t(column)];
    switch (c.type) {
    case TypeByte:
    case TypeInteger:
    case TypeLong:
    case TypeCurrency:
    case TypeBigInt: {
        const auto *v = std::get_if<std::int64_t>(&value);
        if (!v)
            throw valueError(m_schema, column, "an integer value is needed");
        if (c.type == TypeByte)
            PageBytes::putU8(at, std::uint8_t(*v));
        else if (c.type == TypeInteger)
            PageBytes::putU16(at, std::uint16_t(*v));
        else if (c.type == TypeLong)
            PageBytes::putU32(at, std::uint32_t(*v));
        else
            PageBytes::putU64(at, std::uint64_t(*v));
        break;
    }
    case TypeSingle:
    case TypeDouble:
    case TypeDateTime: {
        const auto *v = std::get_if<double>(&value);
        if (!v)
            throw valueError(m_schema, column, "a floating-point value is needed");
        if (c.type == TypeSingle)
            PageBytes::putFloat(at, float(*v));
        else
            PageBytes::putDouble(at, *v);
        break;
    }
    default:
        throw valueError(m_schema, column, "not a fixed-length column");
    }
}

std::string RowEncoder::variableBytes(int column, const Value &value)
{
    const ColumnDef &c = m_schema.columns[std::size_t(column)];
    std::string bytes;
    if (c.type == TypeBinary || c.type == TypeOle) {
        const auto *v = std::get_if<Bytes>(&value);
        if (!v)
            throw valueError(m_schema, column, "a binary value is needed");
        // Binary and Text go into the row as bare bytes; only Memo and OLE get the header built
        // below.
        if (c.type == TypeBinary)
            return v->data;
        bytes = v->data;
    } else {
        const auto *text = std::get_if<QString>(&value);
        if (!text)
            throw valueError(m_schema, column, "a text value is needed");
        bytes = encodeText(*text);
        if (c.type == TypeText) {
            // The limit counts UTF-16 units, not the encoded bytes.
            if (text->size() > c.maxChars)
                throw valueError(m_schema, column, "text longer than the column");
            return bytes;
        }
    }
    // Memo and OLE: inline when short, else on a long-value page of its own row.
    std::string memo(MemoHeaderSize, '\0');
    auto *h = reinterpret_cast<std::uint8_t *>(memo.data());
    // The size compared is the encoded one: 40 Latin-1 letters make 42 bytes and stay inline,
    // while 40 Cyrillic letters make 80 and go to a long-value page.
    if (int(bytes.size()) <= MaxInlineMemoBytes) {
        PageBytes::putU32(h, std::uint32_t(bytes.size()) | MemoInline);
        memo += bytes;
    } else {
        if (int(bytes.size()) > DataPage::maxRowSize())
            throw valueError(m_schema, column, "long values longer than one page are not written");
        PageBytes::putU32(h, std::uint32_t(bytes.size()) | MemoSinglePage);
        // Only the header stays in the row here: the length with its flag, then the pointer the
        // store returned.
        PageBytes::putU32(h + 4, m_longValues(bytes));
    }
    return memo;
}

std::string RowEncoder::encode(const std::vector<Value> &values)
{
    const int n = int(m_schema.columns.size());
    if (int(values.size()) != n)
        throw std::invalid_argument((m_schema.name + ": wrong number of values").toStdString());
    // Zero-filled, so a NULL fixed column still takes its full width and the later columns keep
    // their offsets.
    std::string row(std::size_t(RowColumnCountSize + m_fixedSize), '\0');
    PageBytes::putU16(reinterpret_cast<std::uint8_t *>(row.data()), std::uint16_t(n));
    // One bit a column, rounded up to whole bytes: 9 columns need 2, and column 8 is the lowest
    // bit of the second.
    std::string nullMask(std::size_t((n + 7) / 8), '\0');
    auto setBit = [&](int column) { nullMask[std::size_t(column / 8)] |= char(1 << (column % 8)); };

    for (int i = 0; i < n; ++i) {
        const Value &v = values[std::size_t(i)];
        const ColumnDef &c = m_schema.columns[std::size_t(i)];
        // The mask bit is the value itself: set for Yes, clear for No. NULL cannot be told from
        // No, so it is refused.
        if (c.type == TypeBoolean) {
            const auto *b = std::get_if<bool>(&v);
            if (!b)
                throw valueError(m_schema, i, "a Yes/No value is needed");
            if (*b)
                setBit(i);
            continue;
        }
        if (std::holds_alternative<std::monostate>(v)) {
            if (!c.nullable)
                throw valueError(m_schema, i, "NULL in a column that needs a value");
            continue;
        }
        setBit(i);
        if (m_fixedOffset[std::size_t(i)] >= 0)
            putFixed(row, i, v);
    }

    if (m_variableCount > 0) {
        std::vector<std::uint16_t> offsets;
        offsets.reserve(std::size_t(m_variableCount) + 1);
        // Each offset is where a value starts, and one more marks the end of the last. If the
        // fixed area ends at 6 and the values are 5 bytes and NULL, the offsets are 6, 11, 11,
        // stored as 11, 11, 6. An empty value also has two equal offsets; its mask bit tells it
        // from NULL.
        for (int column : m_variableColumns) {
            offsets.push_back(std::uint16_t(row.size()));
            const Value &v = values[std::size_t(column)];
            if (!std::holds_alternative<std::monostate>(v))
                row += variableBytes(column, v);
        }
        offsets.push_back(std::uint16_t(row.size()));
        for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) {
            row.push_back(char(*it & 0xFF));
            row.push_back(char(*it >> 8));
        }
        row.push_back(char(m_variableCount & 0xFF));
        row.push_back(char(m_variableCount >> 8));
    }
    row += nullMask;
    if (int(row.size()) > DataPage::maxRowSize())
        throw std::invalid_argument((m_schema.name + ": row longer than a page").toStdString());
    return row;
}
