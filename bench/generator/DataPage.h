// One data page being filled with rows: the rows are packed from the end of
// the page down, their start offsets listed after the header. Used for table
// rows (owner: the table definition page), long values (owner: "LVAL") and the
// rows that hold usage maps (owner: 0).
#pragma once

#include "Jet4Format.h"

#include <array>
#include <cstdint>
#include <string_view>

class DataPage
{
public:
    static DataPage forTable(std::uint32_t tdefPage);
    static DataPage forLongValues();

    // The largest row any data page can hold.
    static constexpr int maxRowSize() { return Jet4::PageSize - Jet4::DataRowTableOffset - 2; }

    bool isEmpty() const { return m_rowCount == 0; }
    int rowCount() const { return m_rowCount; }
    bool fits(std::size_t rowSize) const;
    int add(std::string_view row);          // the row's number on this page
    const std::uint8_t *bytes();            // with header and free space filled in
    void clear();

private:
    DataPage() = default;
    std::array<std::uint8_t, Jet4::PageSize> m_page{};
    std::array<std::uint8_t, 4> m_owner{};
    int m_rowCount = 0;
    int m_rowsStart = Jet4::PageSize;   // where the lowest row begins
};
