// The SQL text of a saved query, rebuilt from its rows in MSysQueries the
// way Access shows it in the query's SQL view. Access keeps no text for most
// queries, only their parts (columns, tables, joins, clauses), so the text is
// assembled here; data definition and pass-through queries keep their text
// whole.
#pragma once

#include "connectivity/jet/JetQueryRow.h"

#include <QList>
#include <QString>

namespace JetQueryText {

// Empty when the rows describe nothing that can be written as SQL.
QString build(const QList<JetQueryRow> &rows);

} // namespace JetQueryText
