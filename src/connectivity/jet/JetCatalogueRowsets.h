// The two schema rowsets of the Access source, in the shape ADO's Jet provider
// gives them:
// - tables (adSchemaTables): TABLE_NAME, TABLE_TYPE, DESCRIPTION, one row per table, query
//   and link in catalogue order. TABLE_TYPE is "TABLE" for the user's tables,
//   "SYSTEM TABLE" for the engine's (MSys...), "ACCESS TABLE" for Access's own,
//   "VIEW" for saved select queries and "LINK" for linked tables.
// - indexes (adSchemaIndexes): TABLE_NAME, INDEX_NAME, PRIMARY_KEY, UNIQUE,
//   COLUMN_NAME, COLLATION (1 ascending, 2 descending, as ADO has it), one
//   row per column of every index of every user table, the
//   rows of one index together in its column order. The indexes Jet keeps
//   only to enforce relationships are not listed.
// - columns (adSchemaColumns): TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION,
//   COLUMN_HASDEFAULT, COLUMN_DEFAULT (the Access expression), IS_NULLABLE
//   (false for a required field and a Yes/No field), DESCRIPTION, DATA_TYPE
//   (the ADO type of the column's values), and two of Jet's own:
//   AUTOINCREMENT (a Long Integer AutoNumber) and AUTOGENERATE (a
//   Replication ID AutoNumber, which gets a new GUID for each row). One row
//   per column of every user table, in table and column order.
// - check constraints (adSchemaCheckConstraints): TABLE_NAME, COLUMN_NAME
//   (Null for a rule of the whole table), CHECK_CLAUSE (the validation rule as
//   Access writes it) and DESCRIPTION (its validation text).
// - foreign keys (adSchemaForeignKeys): FK_NAME, PK_TABLE_NAME,
//   PK_COLUMN_NAME, FK_TABLE_NAME, FK_COLUMN_NAME, ORDINAL (from 1),
//   UPDATE_RULE and DELETE_RULE ("CASCADE", "SET NULL" or "NO ACTION"), and
//   Jet's own IS_ENFORCED: one row per column pair of every relationship of
//   MSysRelationships, enforced or not, the pairs of one together in order.
// - procedures (adSchemaProcedures): PROCEDURE_NAME and Jet's own
//   QUERY_KIND ("select", "crosstab", "delete", "update", "append",
//   "make-table", "data definition", "pass-through", "union") and
//   PROCEDURE_DEFINITION (the query's Access SQL as rebuilt from
//   MSysQueries, Null when none can be read), one row per saved query, selects
//   included, in catalogue order.
#pragma once

#include "connectivity/access/Provider.h"

class JetDatabase;

namespace JetCatalogueRowsets {

std::unique_ptr<RowCursor> tables(const JetDatabase &database);
std::unique_ptr<RowCursor> indexes(JetDatabase &database);
std::unique_ptr<RowCursor> columns(JetDatabase &database);
std::unique_ptr<RowCursor> checkConstraints(JetDatabase &database);
std::unique_ptr<RowCursor> procedures(const std::shared_ptr<JetDatabase> &database);
std::unique_ptr<RowCursor> foreignKeys(const std::shared_ptr<JetDatabase> &database);

} // namespace JetCatalogueRowsets
