// What the writer needs to know of a table: its columns in order and which
// one, if any, is the primary key. The primary key is a single Long column
// whose values rise with the rows, which lets its index be written as the
// rows stream by.
#pragma once

#include "Jet4Format.h"

#include <QString>
#include <cstdint>
#include <variant>
#include <vector>

struct ColumnDef
{
    QString name;
    Jet4::ColumnType type;
    int maxChars = 0;       // Text only
    bool nullable = true;   // a Yes/No column never is
    // The Required property, kept in the catalogue's property data: Access
    // sets it without looking at the rows a table already holds.
    bool required = false;
};

struct TableSchema
{
    QString name;
    std::vector<ColumnDef> columns;
    int primaryKeyColumn = -1;
    bool system = false;
};

// One value of a row. Integers carry Byte, Integer, Long, Large Number and
// Currency (in ten-thousandths); doubles carry Single, Double and Date/Time (days since
// 30 December 1899); strings carry Text and Memo; bytes carry Binary and OLE.
struct Bytes
{
    std::string data;
};
using Value = std::variant<std::monostate, bool, std::int64_t, double, QString, Bytes>;

// Fixed size of a column's value in the row, 0 for the variable-length ones
// (and for Yes/No, which lives in the null mask).
int fixedSize(Jet4::ColumnType type);
bool isFixedLength(Jet4::ColumnType type);
