// Turns a table's values into Jet 4 row bytes. The layout (where each fixed
// column sits, the order of the variable ones) is worked out once per table.
// Memo and OLE values too long to stay in the row go to long-value pages through the
// store given here, which answers with the row pointer to record.
#pragma once

#include "TableSchema.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class RowEncoder
{
public:
    using LongValueStore = std::function<std::uint32_t(std::string_view)>;

    RowEncoder(const TableSchema &schema, LongValueStore longValues);

    // Throws std::invalid_argument when a value does not suit its column or
    // the row cannot fit on a page.
    std::string encode(const std::vector<Value> &values);

    int fixedOffset(int column) const { return m_fixedOffset[std::size_t(column)]; }
    int variableIndex(int column) const { return m_variableIndex[std::size_t(column)]; }
    int variableColumnCount() const { return m_variableCount; }

    // Text as Jet 4 stores it: one byte per character behind a marker when
    // every character fits in one byte and that is shorter, else UTF-16LE.
    static std::string encodeText(const QString &text);

    // Memo and OLE values up to this many bytes stay in the row.
    static constexpr int MaxInlineMemoBytes = 64;

private:
    void putFixed(std::string &row, int column, const Value &value) const;
    std::string variableBytes(int column, const Value &value);

    const TableSchema &m_schema;
    LongValueStore m_longValues;
    std::vector<int> m_fixedOffset;     // -1 for variable columns and Yes/No
    std::vector<int> m_variableIndex;   // -1 for fixed columns
    std::vector<int> m_variableColumns; // column numbers in variable order
    int m_fixedSize = 0;
    int m_variableCount = 0;
};
