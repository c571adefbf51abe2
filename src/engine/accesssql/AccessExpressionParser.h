// The parser of Access's expression syntax, shared by what writes an
// expression for a destination: defaults and validation rules
// (AccessExpression) and the expressions of saved queries
// (AccessQueryExpression). It builds a tree and knows no destination; what it
// cannot read it refuses with the reason, as an Untranslatable error.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

// Why an expression is not written: the reason a user reads in the log.
struct Untranslatable : std::runtime_error
{
    explicit Untranslatable(const QString &why) : std::runtime_error(why.toStdString()) {}
};

struct AccessExpressionNode
{
    enum Kind { Number, Text, Date, Boolean, Null, Column, Tested, Star, Call, Negate, Not, Binary, Between, In, Like, IsNull };
    Kind kind = Null;
    QString text;        // number, text, date, column, function (upper case), operator (upper case)
    QString qualifier;   // the table or alias before a column's ".", else empty
    bool negated = false; // NOT BETWEEN, NOT IN, NOT LIKE, IS NOT NULL
    QList<std::shared_ptr<AccessExpressionNode>> parts; // operands in order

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

class AccessExpressionParser
{
public:
    // The whole of source as one expression. testsColumn: a comparison may
    // lack its left side, which is then the column a rule belongs to.
    static AccessExpressionNodePtr parse(const QString &source, bool testsColumn);

    // A date as Access writes it between #: month/day/year as the US writes
    // dates, or year-month-day, each with an optional time of day.
    static std::optional<QDateTime> date(const QString &text);

    // A Like pattern in SQL's wildcards: Access's * and ? are SQL's % and _.
    // A pattern with characters that are wildcards on one side only
    // ([ ] # % _, and the backslash some servers escape with) is refused.
    static QString likePattern(const QString &pattern);
};
