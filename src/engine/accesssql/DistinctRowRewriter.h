// DISTINCTROW as a destination can run it. Access gives each combination of
// records of the tables whose fields a query outputs once: over one table,
// or when every table of the join gives a field, that is every row of the
// query, and the word can go. Otherwise the query keeps the rows of its
// output tables that the rest of the join matches, each once: a semi-join,
// written as the output tables with an EXISTS over the others. SELECT
// DISTINCT would differ (rows equal in their values would collapse), so
// where the semi-join cannot be shown to be the same (outer joins, grouping,
// columns that do not name their table, a saved query's rows on the output
// side) the query is refused with the reason. An operation on the parsed
// statement.
#pragma once

#include "engine/accesssql/AccessSqlTree.h"
#include "engine/accesssql/StarExpander.h"

#include <QString>
#include <QStringList>

class DistinctRowRewriter
{
public:
    struct Result
    {
        QString sql;     // the query in Access SQL without DISTINCTROW at its top
        QString refusal; // why it cannot be rewritten, or empty
    };

    // savedQueries: the names of the source's saved queries, which a query
    // may read like tables; columnsOf: the columns of a table, which tell
    // where a column without its table's name belongs. The query loses its
    // DISTINCTROW, or why it cannot is returned.
    static QString rewrite(AccessSelect &query, const QStringList &savedQueries, const StarExpander::Columns &columnsOf = {});
    // The same on a query's Access SQL, which comes back as it was where it
    // has no DISTINCTROW (or does not parse).
    static Result rewrite(const QString &accessSql, const QStringList &savedQueries,
                          const StarExpander::Columns &columnsOf = {});
};
