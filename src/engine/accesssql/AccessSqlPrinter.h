// The syntax tree written as Access SQL again, spelled as the source spelled
// it (names in brackets where they were, functions and constants in their
// words, the source's parentheses): what a rewriting of the tree (a star
// written out, DISTINCTROW made a semi-join) reads as in Access's own terms.
#pragma once

#include "engine/accesssql/AccessSqlScanner.h"
#include "engine/accesssql/AccessSqlTree.h"

#include <QList>
#include <QString>

class AccessSqlPrinter
{
public:
    static QList<AccessSqlScanner::Piece> pieces(const AccessSelect &query);
    static QList<AccessSqlScanner::Piece> pieces(const AccessExpressionNode &node);
    static QString text(const AccessSelect &query) { return AccessSqlScanner::join(pieces(query)); }
    static QString text(const AccessExpressionNode &node) { return AccessSqlScanner::join(pieces(node)); }
};
