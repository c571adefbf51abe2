// Index pages: header, entry-end mask, then whole entries of key and row pointer.
#include "LongKeyIndexWriter.h"

#include "PageBytes.h"
#include "PageFile.h"
#include "UsageMap.h"

#include <cstring>
#include <stdexcept>

using namespace Jet4;

namespace {
// Builds a B-tree from the bottom up, with 3616 bytes for entries on a page: 401 leaf entries or
// 278 node entries. add() fills the current leaf and, when it is full, links it to a new one and
// remembers its last entry in m_leaves. finish() writes the last leaf and stacks node levels until
// one page is left. Each page started is also added to the index's usage map.
constexpr int EntryArea = PageSize - IndexEntriesOffset;
}

LongKeyIndexWriter::LongKeyIndexWriter(PageFile &file, std::uint32_t tdefPage, UsageMap &pages)
    : m_file(file)
    , m_tdefPage(tdefPage)
    , m_pages(pages)
{
    startPage(m_leaf, PageIndexLeaf, m_file.allocate(), 0);
}

void LongKeyIndexWriter::startPage(IndexPage &page, PageType type, std::uint32_t number, std::uint32_t previous)
{
    page.bytes.fill(0);
    page.bytes[0] = type;
    page.bytes[1] = PageMarker;
    PageBytes::putU32(page.bytes.data() + IndexOwnerOffset, m_tdefPage);
    PageBytes::putU32(page.bytes.data() + IndexPreviousOffset, previous);
    page.number = number;
    page.used = 0;
    m_pages.add(number);
}

void LongKeyIndexWriter::append(IndexPage &page, const std::uint8_t *entry, int size)
{
    std::memcpy(page.bytes.data() + IndexEntriesOffset + page.used, entry, std::size_t(size));
    page.used += size;
    // Marks where the entry ends, counted from the start of the entries: after a first leaf entry
    // of 9 bytes, bit 1 of mask byte 1 is set.
    page.bytes[std::size_t(IndexEntryMaskOffset + page.used / 8)] |= std::uint8_t(1u << (page.used % 8));
}

void LongKeyIndexWriter::writePage(IndexPage &page)
{
    PageBytes::putU16(page.bytes.data() + IndexFreeSpaceOffset, std::uint16_t(EntryArea - page.used));
    m_file.write(page.number, page.bytes.data());
}

void LongKeyIndexWriter::add(std::int32_t key, std::uint32_t page, int row)
{
    // m_any lets the first key be zero or negative, which the initial m_lastKey of 0 would
    // otherwise refuse. Duplicates are refused too.
    if (m_any && key <= m_lastKey)
        throw std::invalid_argument("primary key values must rise with the rows");
    Entry e;
    e[0] = IndexKeyAscendingValue;
    PageBytes::putU32BigEndian(e.data() + 1, std::uint32_t(key) ^ 0x80000000u);
    PageBytes::putU24BigEndian(e.data() + KeySize, page);
    e[KeySize + 3] = std::uint8_t(row);

    if (m_leaf.used + LeafEntrySize > EntryArea) {
        // The next page is allocated before the full one is written, because the full one must
        // already carry its number as a link.
        const std::uint32_t next = m_file.allocate();
        PageBytes::putU32(m_leaf.bytes.data() + IndexNextOffset, next);
        writePage(m_leaf);
        m_leaves.push_back({m_lastEntry, m_leaf.number});
        startPage(m_leaf, PageIndexLeaf, next, m_leaf.number);
    }
    append(m_leaf, e.data(), LeafEntrySize);
    m_lastEntry = e;
    m_lastKey = key;
    m_any = true;
}

std::vector<LongKeyIndexWriter::Child> LongKeyIndexWriter::buildNodeLevel(const std::vector<Child> &children)
{
    constexpr std::size_t perPage = EntryArea / NodeEntrySize;
    std::vector<Child> level;
    IndexPage node;
    std::uint32_t previous = 0;
    for (std::size_t start = 0; start < children.size(); start += perPage) {
        const std::size_t end = std::min(children.size(), start + perPage);
        startPage(node, PageIndexNode, m_file.allocate(), previous);
        for (std::size_t i = start; i < end; ++i) {
            std::uint8_t entry[NodeEntrySize];
            std::memcpy(entry, children[i].last.data(), LeafEntrySize);
            PageBytes::putU32BigEndian(entry + LeafEntrySize, children[i].page);
            append(node, entry, NodeEntrySize);
        }
        PageBytes::putU32(node.bytes.data() + IndexTailOffset, children[end - 1].page);
        // The next page on this level is the one allocated right after.
        if (end < children.size())
            PageBytes::putU32(node.bytes.data() + IndexNextOffset, node.number + 1);
        writePage(node);
        level.push_back({children[end - 1].last, node.number});
        previous = node.number;
    }
    return level;
}

std::uint32_t LongKeyIndexWriter::finish()
{
    writePage(m_leaf);
    m_leaves.push_back({m_lastEntry, m_leaf.number});
    std::vector<Child> level = std::move(m_leaves);
    // A million keys fill 2494 leaves, then 9 nodes, then 1 root. A single leaf is its own root,
    // even when no key was added.
    while (level.size() > 1)
        level = buildNodeLevel(level);
    return level.front().page;
}
