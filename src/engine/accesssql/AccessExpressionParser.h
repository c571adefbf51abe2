// The parser of Access's expression syntax, shared by what writes an
// expression for a destination: defaults and validation rules
// (AccessExpression), the expressions of saved queries
// (AccessQueryExpression) and the statement parser (AccessSelectParser),
// all over the pieces of the one lexer (AccessSqlScanner). It builds a tree
// and knows no destination; what it cannot read it refuses with the reason,
// as an Untranslatable error.
#pragma once

#include "engine/accesssql/AccessSqlScanner.h"
#include "engine/accesssql/AccessSqlTree.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

// Why an expression is not written: the reason a user reads in the log.
struct Untranslatable : std::runtime_error
{
    explicit Untranslatable(const QString &why) : std::runtime_error(why.toStdString()) {}
};

class AccessExpressionParser
{
public:
    // The whole of source as one expression. testsColumn: a comparison may
    // lack its left side, which is then the column a rule belongs to.
    static AccessExpressionNodePtr parse(const QString &source, bool testsColumn);

    // Reads the statement of a subquery, its SELECT at at; leaves at after it.
    using SubqueryReader = std::function<AccessSelectPtr(const QList<AccessSqlScanner::Piece> &pieces, qsizetype &at)>;
    // The expression that starts at at among the pieces, which is left
    // where it ends: at a word or symbol no expression goes on with. A
    // subquery is read by subquery, and refused where there is none.
    static AccessExpressionNodePtr read(const QList<AccessSqlScanner::Piece> &pieces, qsizetype &at, bool testsColumn,
                                        const SubqueryReader &subquery = {});

    // A date as Access writes it between #: month/day/year as the US writes
    // dates, or year-month-day, each with an optional time of day.
    static std::optional<QDateTime> date(const QString &text);

    // A Like pattern in SQL's wildcards: Access's * and ? are SQL's % and _.
    // A pattern with characters that are wildcards on one side only
    // ([ ] # % _, and the backslash some servers escape with) is refused.
    static QString likePattern(const QString &pattern);
};
