// A saved query as the body of a view: a select query, or a union of
// select queries, each part parsed into the syntax tree, its stars written
// out and its DISTINCTROW made something a server runs (operations on the
// tree), then written by AccessQueryTranslator. A union takes its
// column names from its first part, as Access does; its ORDER BY, after its
// last part, goes as a select query's does.
#pragma once

#include "engine/accesssql/AccessQueryTranslator.h"
#include "engine/accesssql/AccessSqlScanner.h"
#include "engine/accesssql/SavedQuery.h"
#include "engine/accesssql/StarExpander.h"
#include "engine/accesssql/ViewTranslation.h"

#include <QStringList>

class SqlDialect;

class QueryViewTranslator
{
public:
    // savedQueries: the names of the source's saved queries; columnTypes:
    // the types of the columns of the tables they read.
    // columnsOf: the columns of a table, for a * beside other columns.
    QueryViewTranslator(const SqlDialect &dialect, const QStringList &savedQueries,
                        AccessQueryTranslator::ColumnTypes columnTypes = {}, StarExpander::Columns columnsOf = {})
        : m_dialect(dialect), m_savedQueries(savedQueries), m_columnTypes(std::move(columnTypes)),
          m_columnsOf(std::move(columnsOf)) {}

    // Whether a query of this kind can become a view at all.
    static bool viewKind(const QString &kind);
    ViewTranslation translate(const SavedQuery &query) const;

private:
    // One select query, or a part of a union's, from the lexer's pieces.
    ViewTranslation translateSelect(const QList<AccessSqlScanner::Piece> &pieces, bool namesItsColumns, bool unionPart) const;

    const SqlDialect &m_dialect;
    QStringList m_savedQueries;
    AccessQueryTranslator::ColumnTypes m_columnTypes;
    StarExpander::Columns m_columnsOf;
};
