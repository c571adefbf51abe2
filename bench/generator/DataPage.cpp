// Packing rows into a Jet 4 data page.
#include "DataPage.h"

#include "PageBytes.h"

#include <cstring>
#include <stdexcept>

using namespace Jet4;

// Fills a page from both ends: add() copies rows downwards from the end while their offsets grow
// upwards after the header, and fits() keeps the two from meeting. bytes() completes the header
// and returns a pointer into this object, so write it out before clear() or another add(). clear()
// leaves the owner in place, which lets one object serve page after page.
DataPage DataPage::forTable(std::uint32_t tdefPage)
{
    DataPage page;
    PageBytes::putU32(page.m_owner.data(), tdefPage);
    page.clear();
    return page;
}

DataPage DataPage::forLongValues()
{
    DataPage page;
    std::memcpy(page.m_owner.data(), LongValueOwner, 4);
    page.clear();
    return page;
}

bool DataPage::fits(std::size_t rowSize) const
{
    // Counts the offset entry the new row would need: on an empty page the table would end at 16,
    // leaving 4080 bytes, the same as maxRowSize().
    const int tableEnd = DataRowTableOffset + 2 * (m_rowCount + 1);
    return m_rowCount < MaxRowsPerPage && int(rowSize) <= m_rowsStart - tableEnd;
}

int DataPage::add(std::string_view row)
{
    if (!fits(row.size()))
        throw std::logic_error("row does not fit the data page");
    m_rowsStart -= int(row.size());
    std::memcpy(m_page.data() + m_rowsStart, row.data(), row.size());
    PageBytes::putU16(m_page.data() + DataRowTableOffset + 2 * m_rowCount, std::uint16_t(m_rowsStart));
    return m_rowCount++;
}

const std::uint8_t *DataPage::bytes()
{
    std::uint8_t *p = m_page.data();
    p[0] = PageData;
    p[1] = PageMarker;
    const int tableEnd = DataRowTableOffset + 2 * m_rowCount;
    PageBytes::putU16(p + DataFreeSpaceOffset, std::uint16_t(m_rowsStart - tableEnd));
    std::memcpy(p + DataOwnerOffset, m_owner.data(), 4);
    PageBytes::putU16(p + DataRowCountOffset, std::uint16_t(m_rowCount));
    return p;
}

void DataPage::clear()
{
    m_page.fill(0);
    m_rowCount = 0;
    m_rowsStart = PageSize;
}
