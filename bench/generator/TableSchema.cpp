// Sizes of the Jet 4 column types.
#include "TableSchema.h"

using namespace Jet4;

// Sorts column types for the row layout: fixedSize() gives the bytes taken in the fixed area and
// isFixedLength() picks the area. Yes/No counts as fixed yet has size 0, so a zero size does not
// mean variable.
int fixedSize(ColumnType type)
{
    switch (type) {
    case TypeBoolean: return 0;
    case TypeByte: return 1;
    case TypeInteger: return 2;
    case TypeLong: return 4;
    case TypeSingle: return 4;
    case TypeCurrency:
    case TypeBigInt:
    case TypeDouble:
    case TypeDateTime: return 8;
    case TypeBinary:
    case TypeText:
    case TypeOle:
    case TypeMemo: return 0;
    }
    return 0;
}

bool isFixedLength(ColumnType type)
{
    switch (type) {
    case TypeBinary:
    case TypeText:
    case TypeOle:
    case TypeMemo: return false;
    default: return true;
    }
}
