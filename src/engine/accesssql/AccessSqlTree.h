// The syntax tree of Access SQL, shared by saved queries, defaults and
// validation rules: an expression is a tree of nodes; a select statement
// holds its select list, its FROM with every join and its ON, its WHERE,
// GROUP BY, HAVING and ORDER BY, each an expression, and its subqueries as
// statements of their own. Writers walk the tree and write only the nodes
// they know; no text of the source is kept but names, literals and the
// Access text of an expression for the reasons of a refusal.
#pragma once

#include <QList>
#include <QString>
#include <memory>

struct AccessSelect;

struct AccessExpressionNode
{
    enum Kind { Number, Text, Date, Boolean, Null, Column, Tested, Star, Call, Negate, Not, Binary, Between, In, Like, IsNull,
                Subquery, Exists };
    Kind kind = Null;
    QString text;        // number, text, date, column, function (upper case), operator (upper case)
    QString qualifier;   // the table or alias before a column's or a star's ".", else empty
    bool negated = false; // NOT BETWEEN, NOT IN, NOT LIKE, IS NOT NULL
    int parentheses = 0;  // the parentheses the source puts around it
    // How the source spells it, for writing it as Access SQL again: a
    // column's name and its qualifier in brackets, a function's or a
    // constant's word as written.
    bool bracketed = false;
    bool qualifierBracketed = false;
    QString spelling;
    QList<std::shared_ptr<AccessExpressionNode>> parts; // operands in order
    // The statement of a Subquery or an Exists, or of an In over a subquery.
    std::shared_ptr<AccessSelect> query;

    static std::shared_ptr<AccessExpressionNode> make(Kind kind, QString text = QString(),
                                                      QList<std::shared_ptr<AccessExpressionNode>> parts = {})
    {
        auto n = std::make_shared<AccessExpressionNode>();
        n->kind = kind;
        n->text = std::move(text);
        n->parts = std::move(parts);
        return n;
    }
};
using AccessExpressionNodePtr = std::shared_ptr<AccessExpressionNode>;

// An expression of a statement with its Access text, which a refusal names.
struct AccessClauseExpression
{
    AccessExpressionNodePtr node;
    QString access;
};

// A table or saved query of a FROM clause, or a join of two of them.
struct AccessSource
{
    enum Kind { Table, Join };
    enum JoinKind { Inner, Left, Right };
    Kind kind = Table;
    // A table: its name, its alias and whether AS stands before it.
    QString name;
    QString alias;
    bool aliasAfterAs = false;
    bool nameBracketed = false, aliasBracketed = false;
    // A join: its kind, whether OUTER is written, its sides and its ON.
    JoinKind join = Inner;
    bool outerWritten = false;
    std::shared_ptr<AccessSource> left, right;
    AccessClauseExpression on;
    int parentheses = 0;

    // The name its columns go by.
    QString reference() const { return alias.isEmpty() ? name : alias; }
};
using AccessSourcePtr = std::shared_ptr<AccessSource>;

struct AccessSelectItem
{
    AccessClauseExpression value; // a Star node for * and table.*
    QString alias;                // its AS, or empty
    bool aliasBracketed = false;
};

struct AccessOrderTerm
{
    AccessClauseExpression value;
    enum Direction { Unwritten, Ascending, Descending } direction = Unwritten;
};

struct AccessSelect
{
    enum Quantifier { All, Distinct, DistinctRow };
    Quantifier quantifier = All;
    QString top;              // TOP's number of rows, or empty
    QList<AccessSelectItem> items;
    QList<AccessSourcePtr> from; // the FROM clause's sources, as its commas list them
    AccessClauseExpression where;
    QList<AccessClauseExpression> groupBy;
    AccessClauseExpression having;
    QList<AccessOrderTerm> orderBy;
};
using AccessSelectPtr = std::shared_ptr<AccessSelect>;
