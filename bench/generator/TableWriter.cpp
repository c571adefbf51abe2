// One table: rows onto data pages, long values onto LVAL pages, the key into
// its index, and last the table definition.
#include "TableWriter.h"

#include "MapRowPages.h"
#include "PageBytes.h"
#include "PageFile.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

using namespace Jet4;

// Drives one table from its first row to its definition page. addRow() encodes a row, places it on
// the current data page and passes its key and position to the index; long values come back
// through storeLongValue() during that encoding. finish() writes the part-filled pages, stores the
// usage maps through the shared MapRowPages, and only then builds the definition, which needs the
// final row count, the map pointers and the index root. The definition's page number is fixed
// beforehand, because data pages and index are given it from the start.
TableWriter::TableWriter(PageFile &file, MapRowPages &maps, TableSchema schema, std::uint32_t tdefPage)
    : m_file(file)
    , m_maps(maps)
    , m_schema(std::move(schema))
    , m_tdefPage(tdefPage)
    , m_encoder(m_schema, [this](std::string_view bytes) { return storeLongValue(bytes); })
    , m_data(DataPage::forTable(tdefPage))
{
    if (m_schema.primaryKeyColumn >= 0) {
        if (m_schema.columns[std::size_t(m_schema.primaryKeyColumn)].type != TypeLong)
            throw std::invalid_argument("the primary key must be a Long column");
        // The encoder reads this same schema by reference, so from here on it refuses a NULL key.
        // The column's entry in the definition loses its nullable flag as well.
        m_schema.columns[std::size_t(m_schema.primaryKeyColumn)].nullable = false;
        m_index = std::make_unique<LongKeyIndexWriter>(m_file, m_tdefPage, m_indexPages);
    }
}

std::uint32_t TableWriter::storeLongValue(std::string_view bytes)
{
    // A page number is taken only when there is a value to put on the page. A table without long
    // values thus leaves no allocated page unwritten, which PageFile::close() would reject.
    if (m_longValues.isEmpty() || !m_longValues.fits(bytes.size())) {
        if (!m_longValues.isEmpty()) {
            m_file.write(m_longValuesNumber, m_longValues.bytes());
            m_longValues.clear();
        }
        m_longValuesNumber = m_file.allocate();
    }
    return rowPointer(m_longValuesNumber, m_longValues.add(bytes));
}

void TableWriter::addRow(const std::vector<Value> &values)
{
    if (m_finished)
        throw std::logic_error("row added to a finished table");
    // Encoding first: a long memo may start a long-value page, which then
    // comes before the data page that points at it.
    const std::string row = m_encoder.encode(values);
    if (m_data.isEmpty() || !m_data.fits(row.size())) {
        if (!m_data.isEmpty()) {
            m_file.write(m_dataNumber, m_data.bytes());
            m_data.clear();
        }
        m_dataNumber = m_file.allocate();
        // Recorded as soon as it is allocated, so the used-pages map covers the last, part-filled
        // page too.
        m_dataPages.add(m_dataNumber);
    }
    const int rowNumber = m_data.add(row);
    if (m_index) {
        // The pointer cannot be null: encode() has already thrown for a NULL key or one that is
        // not an integer.
        const auto *key = std::get_if<std::int64_t>(&values[std::size_t(m_schema.primaryKeyColumn)]);
        m_index->add(std::int32_t(*key), m_dataNumber, rowNumber);
    }
    ++m_rowCount;
}

void TableWriter::finish()
{
    if (m_finished)
        return;
    // Set before any writing, so a second call does nothing and later rows are refused.
    m_finished = true;
    if (!m_data.isEmpty())
        m_file.write(m_dataNumber, m_data.bytes());
    if (!m_longValues.isEmpty())
        m_file.write(m_longValuesNumber, m_longValues.bytes());
    // Both stay 0 for a table without a key; the definition then leaves out its index sections.
    std::uint32_t indexRoot = 0, indexMap = 0;
    if (m_index) {
        // The index is finished before its map is encoded, since the index writer was handed that
        // map.
        indexRoot = m_index->finish();
        indexMap = m_maps.store(m_indexPages.encode(m_file));
    }
    const std::uint32_t usedMap = m_maps.store(m_dataPages.encode(m_file));
    const std::uint32_t freeMap = m_maps.store(UsageMap().encode(m_file));

    std::string tdef = tableDefinition(usedMap, freeMap, indexRoot, indexMap);
    // A definition longer than a page goes on in continuation pages, each
    // linked from the one before and holding the next bytes after a header
    // of its own (a table of very many columns).
    std::vector<std::uint32_t> pages{m_tdefPage};
    const std::size_t continued = PageSize - TdefContinuationHeaderSize;
    // The first page takes PageSize bytes and each further one takes `continued`: a definition of
    // exactly PageSize bytes needs no extra page, one byte more needs one. The numbers are all
    // taken before the first write, because each page records the number of the next.
    for (std::size_t covered = PageSize; covered < tdef.size(); covered += continued)
        pages.push_back(m_file.allocate());
    std::size_t at = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        std::uint8_t page[PageSize] = {};
        // The first page needs no room set aside, as the definition begins with its own header
        // bytes; the fields set below overwrite those.
        const std::size_t header = i == 0 ? 0 : TdefContinuationHeaderSize;
        const std::size_t bytes = std::min(tdef.size() - at, std::size_t(PageSize) - header);
        std::memcpy(page + header, tdef.data() + at, bytes);
        at += bytes;
        page[0] = PageTableDefinition;
        page[1] = PageMarker;
        PageBytes::putU16(page + TdefFreeSpaceOffset, std::uint16_t(PageSize - header - bytes - (i == 0 ? 8 : 0)));
        // The last page links to 0, which ends the chain.
        PageBytes::putU32(page + TdefNextPageOffset, i + 1 < pages.size() ? pages[i + 1] : 0);
        m_file.write(pages[i], page);
    }
}

namespace {
void appendU8(std::string &s, std::uint8_t v) { s.push_back(char(v)); }
void appendU16(std::string &s, std::uint16_t v)
{
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
}
void appendU32(std::string &s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
}
void appendName(std::string &s, const QString &name)
{
    // The length is in bytes, not characters: "Id" is stored as 4 followed by four bytes.
    appendU16(s, std::uint16_t(name.size() * 2));
    for (QChar ch : name)
        appendU16(s, ch.unicode());
}
} // namespace

std::string TableWriter::tableDefinition(std::uint32_t usedPagesMap, std::uint32_t freePagesMap,
                                         std::uint32_t indexRoot, std::uint32_t indexPagesMap) const
{
    const int columnCount = int(m_schema.columns.size());
    const int indexCount = m_index ? 1 : 0;
    std::string t(std::size_t(TdefRealIndexRowCountsOffset), '\0');
    // This pointer is good only until the first append, which may move the string's buffer, so
    // header fields set through it must come before the index and column entries.
    auto *h = reinterpret_cast<std::uint8_t *>(t.data());
    h[0] = PageTableDefinition;
    h[1] = PageMarker;
    PageBytes::putU32(h + TdefNextPageOffset, 0);
    PageBytes::putU32(h + TdefStampOffset, TableStamp);
    PageBytes::putU32(h + TdefRowCountOffset, m_rowCount);
    PageBytes::putU32(h + TdefAutonumberOffset, 0);
    PageBytes::putU32(h + TdefAutonumberIncrementOffset, 1);
    h[TdefTableTypeOffset] = m_schema.system ? TableTypeSystem : TableTypeUser;
    PageBytes::putU16(h + TdefNextColumnNumberOffset, std::uint16_t(columnCount));
    PageBytes::putU16(h + TdefVariableColumnCountOffset, std::uint16_t(m_encoder.variableColumnCount()));
    PageBytes::putU16(h + TdefColumnCountOffset, std::uint16_t(columnCount));
    PageBytes::putU32(h + TdefIndexCountOffset, std::uint32_t(indexCount));
    PageBytes::putU32(h + TdefRealIndexCountOffset, std::uint32_t(indexCount));
    PageBytes::putU32(h + TdefUsedPagesMapOffset, usedPagesMap);
    PageBytes::putU32(h + TdefFreePagesMapOffset, freePagesMap);

    for (int i = 0; i < indexCount; ++i) {
        appendU32(t, m_rowCount);
        appendU32(t, m_rowCount);
        appendU32(t, 0);
    }

    int variablesBefore = 0;
    for (int i = 0; i < columnCount; ++i) {
        const ColumnDef &c = m_schema.columns[std::size_t(i)];
        const bool fixed = isFixedLength(c.type);
        std::uint8_t e[ColumnEntrySize] = {};
        e[ColumnTypeOffset] = c.type;
        PageBytes::putU32(e + ColumnStampOffset, TableStamp);
        PageBytes::putU16(e + ColumnNumberOffset, std::uint16_t(i));
        // Counts the variable columns before this one, for fixed columns too: Long, Text, Integer,
        // Memo get 0, 0, 1, 1. For a variable column this equals the encoder's index, and the two
        // must agree for its values to be found in a row.
        PageBytes::putU16(e + ColumnVariableIndexOffset, std::uint16_t(variablesBefore));
        PageBytes::putU16(e + ColumnRowNumberOffset, std::uint16_t(i));
        PageBytes::putU16(e + ColumnSortOrderOffset, SortOrderGeneral);
        e[ColumnFlagsOffset] = std::uint8_t((fixed ? ColumnFixedLength : 0) | (c.nullable ? ColumnNullable : 0)
                                            | (m_schema.system ? ColumnSystemFlag : 0));
        if (c.type == TypeText || c.type == TypeMemo)
            e[ColumnExtraFlagsOffset] = ColumnCompressedUnicode;
        // Yes/No is fixed but has offset -1 in the encoder; max() turns that into 0.
        PageBytes::putU16(e + ColumnFixedOffsetOffset, std::uint16_t(fixed ? std::max(0, m_encoder.fixedOffset(i)) : 0));
        // The declared length, which can differ from the size in the row: Yes/No has 1 though it
        // takes no fixed bytes, and a Text of 50 characters has 100. Memo and OLE keep the 0 from
        // fixedSize().
        std::uint16_t length = std::uint16_t(fixedSize(c.type));
        if (c.type == TypeBoolean)
            length = 1;
        else if (c.type == TypeText)
            length = std::uint16_t(c.maxChars * 2);
        else if (c.type == TypeBinary)
            length = 255;
        PageBytes::putU16(e + ColumnLengthOffset, length);
        t.append(reinterpret_cast<const char *>(e), ColumnEntrySize);
        if (!fixed)
            ++variablesBefore;
    }
    // Names follow in a block after the last column entry, in the same order, so position alone
    // ties a name to its column.
    for (const ColumnDef &c : m_schema.columns)
        appendName(t, c.name);

    if (m_index) {
        // The real index: the key column, ascending; unique and required.
        appendU32(t, RealIndexStamp);
        // The entry has a fixed number of column slots. The key takes the first with flag 1, and
        // the rest are filled with the no-column number and 0.
        for (int k = 0; k < RealIndexMaxColumns; ++k) {
            appendU16(t, k == 0 ? std::uint16_t(m_schema.primaryKeyColumn) : RealIndexNoColumn);
            appendU8(t, k == 0 ? 1 : 0);
        }
        appendU32(t, indexPagesMap);
        appendU32(t, indexRoot);
        appendU32(t, 0);
        appendU8(t, IndexUnique | IndexRequired | IndexAlwaysSet);
        t.append(5, '\0');
        // The logical index over it: the primary key.
        appendU32(t, TableStamp);
        appendU32(t, 0);
        appendU32(t, 0);
        appendU8(t, 0);
        appendU32(t, 0xFFFFFFFF);
        appendU32(t, 0);
        appendU8(t, LogicalIndexUnknownBytes);
        appendU8(t, LogicalIndexUnknownBytes);
        appendU8(t, IndexTypePrimaryKey);
        appendU32(t, 0);
        appendName(t, QStringLiteral("PrimaryKey"));
    }
    appendU16(t, TdefEndMarker);
    // The total is known only now, end marker included. The data pointer is fetched afresh because
    // the appends may have moved the buffer.
    PageBytes::putU32(reinterpret_cast<std::uint8_t *>(t.data()) + TdefLengthOffset, std::uint32_t(t.size()));
    return t;
}
