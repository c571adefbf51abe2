// The column list of an index statement: each column in its key order, a
// descending one followed by DESC, which every destination's CREATE INDEX
// takes.
#pragma once

#include "engine/design/TableIndex.h"

#include <functional>

namespace IndexColumns {

// nameOf: the column's name as the statement writes it.
QString list(const TableIndex &index, const std::function<QString(const QString &)> &nameOf);

} // namespace IndexColumns
