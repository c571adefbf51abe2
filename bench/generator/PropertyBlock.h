// The property data of a table's catalogue row (its LvProp value), as Access
// writes it for Jet 4: the signature "MR2\0", a chunk of the property names,
// a chunk of the table's own properties and one chunk for each column that
// has any. Only the Required property is written here.
#pragma once

#include "TableSchema.h"

#include <string>

namespace PropertyBlock {

// Empty when no column of the table is required.
std::string of(const TableSchema &schema);

} // namespace PropertyBlock
