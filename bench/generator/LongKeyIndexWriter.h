// Writes the B-tree of an index on one Long column, keys arriving in rising
// order as the rows are written: leaf pages are filled and linked as they go,
// the node levels above them are built at the end from one entry per page
// below (a few thousand entries for a million rows). Entries are stored whole,
// without a shared prefix.
#pragma once

#include "Jet4Format.h"

#include <array>
#include <cstdint>
#include <vector>

class PageFile;
class UsageMap;

class LongKeyIndexWriter
{
public:
    LongKeyIndexWriter(PageFile &file, std::uint32_t tdefPage, UsageMap &pages);

    // Throws std::invalid_argument when the key does not rise.
    void add(std::int32_t key, std::uint32_t page, int row);
    // Writes what is left and answers the root page.
    std::uint32_t finish();

    static constexpr int KeySize = 5;
    static constexpr int LeafEntrySize = KeySize + 4;
    static constexpr int NodeEntrySize = LeafEntrySize + 4;

private:
    using Entry = std::array<std::uint8_t, LeafEntrySize>;
    struct Child
    {
        Entry last;             // the last entry below this child
        std::uint32_t page;
    };
    struct IndexPage
    {
        std::array<std::uint8_t, Jet4::PageSize> bytes{};
        std::uint32_t number = 0;
        int used = 0;           // bytes of entries
    };

    void startPage(IndexPage &page, Jet4::PageType type, std::uint32_t number, std::uint32_t previous);
    void append(IndexPage &page, const std::uint8_t *entry, int size);
    void writePage(IndexPage &page);
    std::vector<Child> buildNodeLevel(const std::vector<Child> &children);

    PageFile &m_file;
    std::uint32_t m_tdefPage;
    UsageMap &m_pages;
    IndexPage m_leaf;
    Entry m_lastEntry{};
    bool m_any = false;
    std::int64_t m_lastKey = 0;
    std::vector<Child> m_leaves;
};
