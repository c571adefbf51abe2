// The two schema rowsets of the Access source, in the shape ADO's Jet provider
// gives them:
// - tables (adSchemaTables): TABLE_NAME, TABLE_TYPE, one row per table, query
//   and link in catalogue order. TABLE_TYPE is "TABLE" for the user's tables,
//   "SYSTEM TABLE" for the engine's (MSys...), "ACCESS TABLE" for Access's own,
//   "VIEW" for saved select queries and "LINK" for linked tables.
// - indexes (adSchemaIndexes): TABLE_NAME, INDEX_NAME, PRIMARY_KEY, UNIQUE,
//   COLUMN_NAME, one row per column of every index of every user table, the
//   rows of one index together in its column order. The indexes Jet keeps
//   only to enforce relationships are not listed.
#pragma once

#include "connectivity/access/Provider.h"

class JetDatabase;

namespace JetCatalogueRowsets {

std::unique_ptr<RowCursor> tables(const JetDatabase &database);
std::unique_ptr<RowCursor> indexes(JetDatabase &database);

} // namespace JetCatalogueRowsets
