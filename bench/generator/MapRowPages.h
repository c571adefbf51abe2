// The data pages that hold usage map rows, shared by every table and index of
// the file (owner 0, as Access keeps them). Rows go onto the current page
// until it is full; flush() writes the last one.
#pragma once

#include "DataPage.h"

#include <cstdint>
#include <string_view>

class PageFile;

class MapRowPages
{
public:
    // The first page is handed in so that it can be a fixed one (page 1).
    MapRowPages(PageFile &file, std::uint32_t firstPage);
    std::uint32_t store(std::string_view row);   // the row pointer
    void flush();

private:
    PageFile &m_file;
    DataPage m_page = DataPage::forTable(0);
    std::uint32_t m_number;
};
