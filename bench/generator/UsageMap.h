// The set of pages that belong to one table or index, and its encoding as a
// usage map row: an inline bitmap when the pages lie close together, else a
// reference map whose bitmap pages are written here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PageFile;

class UsageMap
{
public:
    void add(std::uint32_t page) { m_pages.push_back(page); }
    bool isEmpty() const { return m_pages.empty(); }
    const std::vector<std::uint32_t> &pages() const { return m_pages; }

    // The map row. A reference map's bitmap pages are allocated in the file
    // and written before this returns.
    std::string encode(PageFile &file) const;

    // Inline bitmaps longer than this become reference maps, so that several
    // map rows share a page.
    static constexpr int MaxInlineBitmapBytes = 512;

private:
    std::vector<std::uint32_t> m_pages;
};
