// How a libmdb column shows in a recordset: the ADO type number the Jet OLE DB
// provider reports for each Access field kind, and its DefinedSize. Kinds that
// have no ADO counterpart (an .accdb attachment or multi-valued field) report
// adEmpty (0), a number that no type mapping knows, so they fall to a default.
#pragma once

#include "connectivity/access/ColumnInfo.h"

namespace JetColumnTypes {

// mdbColumn is an MdbColumn; jet3 tells how Text sizes are counted.
ColumnInfo columnInfo(const void *mdbColumn, bool jet3);
int adoType(int mdbType);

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
