// Usage map rows packed onto shared data pages.
#include "MapRowPages.h"

#include "PageFile.h"

// Packs rows onto one current page: store() writes that page out and allocates the next when a row
// does not fit, so flush() must follow the last store().
MapRowPages::MapRowPages(PageFile &file, std::uint32_t firstPage)
    : m_file(file)
    , m_number(firstPage)
{
}

std::uint32_t MapRowPages::store(std::string_view row)
{
    if (!m_page.fits(row.size())) {
        m_file.write(m_number, m_page.bytes());
        m_page.clear();
        m_number = m_file.allocate();
    }
    return Jet4::rowPointer(m_number, m_page.add(row));
}

void MapRowPages::flush()
{
    m_file.write(m_number, m_page.bytes());
}
