// An expression of a saved query whose meaning needs no types: columns,
// constants, comparisons, And, Or, Not, Between, In, Like, Is Null, the
// aggregates over them, Exists and subqueries. It is written as the query
// writes it, its parentheses kept; any other node (an operator, another
// function) is AccessQueryExpression's, which works out the types.
#pragma once

#include "engine/accesssql/AccessQueryExpression.h"
#include "engine/accesssql/AccessSqlTree.h"

#include <QString>

class SqlDialect;

class AccessPlainExpression
{
public:
    // Whether the expression holds a node that only the typed writer writes.
    static bool needsTypes(const AccessExpressionNode &node);
    // The expression in the dialect; an Untranslatable error for what it
    // does not write.
    static QString write(const AccessExpressionNode &node, const AccessQueryExpression::Columns &columns,
                         const SqlDialect &dialect);
};
