// The tables of the benchmark database: their shapes and their values, which
// are a pure function of (table, row number) so that a test can check what a
// reader gives back without storing anything. One parameter sets the size:
// the main table "Orders" has that many rows, the others a fixed share of it.
#pragma once

#include "TableSchema.h"

#include <cstdint>
#include <functional>
#include <vector>

struct BenchmarkTable
{
    TableSchema schema;
    std::int64_t rowCount;
    std::function<std::vector<Value>(std::int64_t row)> row;
};

namespace BenchmarkData {

std::vector<BenchmarkTable> tables(std::int64_t orderRows);

// Writes them all to a new Jet 4 file; throws std::exception on failure.
void write(const QString &path, std::int64_t orderRows);

} // namespace BenchmarkData
