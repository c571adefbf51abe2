// Writes the Access SQL of a saved select query in a destination's dialect,
// token by token: names in the destination's quoting and case, texts,
// #dates#, True/False, LIKE patterns, TOP. Whatever it does not know (other
// functions, parameters, form references, & joins, DISTINCTROW over a join)
// refuses the query with the reason, so no view means something other than
// its query.
#pragma once

#include "engine/ViewTranslation.h"

class SqlDialect;

class AccessQueryTranslator
{
public:
    explicit AccessQueryTranslator(const SqlDialect &dialect) : m_dialect(dialect) {}

    // namesItsColumns: the query gives the view its column names, which a
    // union's later parts do not.
    ViewTranslation translate(const QString &accessSql, bool namesItsColumns = true) const;

private:
    const SqlDialect &m_dialect;
};
