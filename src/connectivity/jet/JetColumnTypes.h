// How a libmdb column shows in a recordset: the ADO type number the Jet OLE DB
// provider reports for each Access field kind, and its DefinedSize. Kinds that
// have no ADO counterpart (an .accdb attachment or multi-valued field) report
// adEmpty (0), a number that no type mapping knows, so they fall to a default.
#pragma once

#include "connectivity/access/ColumnInfo.h"

namespace JetColumnTypes {

// Column kinds of the newer formats that libmdb does not name.
constexpr int complexType = 0x12;        // multi-value, attachment, version history
constexpr int bigIntType = 0x13;         // Large Number (Access 2016): a signed 64-bit integer
constexpr int extendedDateType = 0x14;   // Date/Time Extended (Access 2019)

// mdbColumn is an MdbColumn; jet3 tells how Text sizes are counted. A
// calculated column shows as its result type; a kind this reader does not
// know, as a binary column of its stored bytes, with a warning.
ColumnInfo columnInfo(const void *mdbColumn, bool jet3);
int adoType(int mdbType);
// The result type (JetCalculatedValue::ResultType) of a calculated column;
// 0 for a column that is not calculated.
int calculatedResultType(const void *mdbColumn);
// Fractional digits of a Date/Time Extended value.
constexpr int extendedDateDigits = 7;

// A decimal column's precision and scale. libmdb reads the column
// definition's byte 11 into col_scale and byte 12 into col_prec, the other
// way round from what they hold (its own tools swap them back when they
// print); these give each its true meaning.
int precision(const void *mdbColumn);
int scale(const void *mdbColumn);

// DefinedSize of memo and OLE fields, as Jet reports them.
constexpr int memoDefinedSize = 536870910;
constexpr int oleDefinedSize = 1073741823;

} // namespace JetColumnTypes
