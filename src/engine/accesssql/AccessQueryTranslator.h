// Writes a saved select query in a destination's dialect from its syntax
// tree: names in the destination's quoting (always) and case, texts,
// #dates#, True/False, LIKE patterns, TOP. An expression with operators or
// functions (a column of the select list, a WHERE or HAVING condition, a
// GROUP BY or ORDER BY term) is written by AccessQueryExpression, with the
// types of the columns it reads. Whatever it does not know (parameters, form
// references, DISTINCTROW over a join) refuses the query with the reason,
// so no view means something other than its query.
#pragma once

#include "engine/accesssql/AccessQueryExpression.h"
#include "engine/accesssql/AccessSqlScanner.h"
#include "engine/accesssql/AccessSqlTree.h"
#include "engine/accesssql/ViewTranslation.h"

#include <functional>
#include <optional>

class SqlDialect;

class AccessQueryTranslator
{
public:
    // The type of a column of a table the query reads (by their Access
    // names); nothing when the table has no such column or is not known.
    using ColumnTypes = std::function<std::optional<AccessQueryExpression::Type>(const QString &table,
                                                                                  const QString &column)>;

    explicit AccessQueryTranslator(const SqlDialect &dialect, ColumnTypes columnTypes = {})
        : m_dialect(dialect), m_columnTypes(std::move(columnTypes)) {}

    // namesItsColumns: the query gives the view its column names, which a
    // union's later parts do not.
    ViewTranslation translate(const QString &accessSql, bool namesItsColumns = true) const;
    // The same for a statement parsed already, its rewritings done.
    ViewTranslation translate(const AccessSelect &query, bool namesItsColumns = true) const;

    // The select statement of the pieces, or null with why set: a text that
    // is not one select statement (a ';' before the end, parameters, words
    // of other statements) or that the parser cannot read.
    static AccessSelectPtr parse(QList<AccessSqlScanner::Piece> pieces, QString *why);

private:
    const SqlDialect &m_dialect;
    ColumnTypes m_columnTypes;
};
