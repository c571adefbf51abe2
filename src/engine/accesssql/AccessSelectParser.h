// The parser of Access's select statements into the syntax tree: the
// select list, the FROM clause with every join and its ON, WHERE, GROUP BY,
// HAVING and ORDER BY, each expression read by the expression parser over
// the same pieces of the one lexer, and subqueries as statements of their
// own. What it cannot read it refuses with the reason, as an Untranslatable
// error; it knows no destination.
#pragma once

#include "engine/accesssql/AccessExpressionParser.h"
#include "engine/accesssql/AccessSqlScanner.h"
#include "engine/accesssql/AccessSqlTree.h"

#include <QList>

class AccessSelectParser
{
public:
    using Pieces = QList<AccessSqlScanner::Piece>;

    // The select statement the pieces hold, whole: a ";" may end it, but
    // nothing may follow.
    static AccessSelectPtr parse(const Pieces &pieces);
    // The select statement whose SELECT is at at, which is left after it.
    static AccessSelectPtr read(const Pieces &pieces, qsizetype &at);
    // The Access text of pieces [from, to) as the parser reads it again: a
    // name in brackets, so that a column called "Date" stays a column.
    static QString accessText(const Pieces &pieces, qsizetype from, qsizetype to);
};
