// Streams the rows of one table into the file: each row goes onto the current
// data page (a new one is started when it is full and the old one written
// out), long memo values onto long-value pages, the primary key into its
// index. finish() writes what is left, the usage maps, and the table
// definition page whose number was taken when the table began. Memory stays
// the same whatever the number of rows, but for one page number per page
// of the table kept for its usage map.
#pragma once

#include "DataPage.h"
#include "LongKeyIndexWriter.h"
#include "RowEncoder.h"
#include "TableSchema.h"
#include "UsageMap.h"

#include <cstdint>
#include <memory>
#include <vector>

class MapRowPages;
class PageFile;

class TableWriter
{
public:
    TableWriter(PageFile &file, MapRowPages &maps, TableSchema schema, std::uint32_t tdefPage);
    TableWriter(const TableWriter &) = delete;   // the encoder refers to m_schema
    TableWriter &operator=(const TableWriter &) = delete;

    void addRow(const std::vector<Value> &values);
    void finish();

    const TableSchema &schema() const { return m_schema; }
    std::uint32_t tdefPage() const { return m_tdefPage; }
    std::uint32_t rowCount() const { return m_rowCount; }

private:
    std::uint32_t storeLongValue(std::string_view bytes);
    std::string tableDefinition(std::uint32_t usedPagesMap, std::uint32_t freePagesMap, std::uint32_t indexRoot,
                                std::uint32_t indexPagesMap) const;

    PageFile &m_file;
    MapRowPages &m_maps;
    TableSchema m_schema;
    std::uint32_t m_tdefPage;
    RowEncoder m_encoder;
    DataPage m_data;
    std::uint32_t m_dataNumber = 0;
    DataPage m_longValues = DataPage::forLongValues();
    std::uint32_t m_longValuesNumber = 0;
    UsageMap m_dataPages;
    UsageMap m_indexPages;
    std::unique_ptr<LongKeyIndexWriter> m_index;
    std::uint32_t m_rowCount = 0;
    bool m_finished = false;
};
