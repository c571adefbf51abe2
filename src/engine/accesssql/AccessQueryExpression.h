// One expression of a saved query (a column of its select list, its WHERE or
// HAVING condition, a GROUP BY or ORDER BY term) written in a destination's
// dialect so that every row gives what Access gives. The value's type
// decides what an operator means (Access's & writes a number as text, its /
// always divides exactly, its + joins texts), so each part's type is worked
// out from the columns' types; what has no faithful form on the destination,
// or whose type is not known where it matters, is refused with the reason.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class SqlDialect;
struct AccessExpressionNode;
struct AccessSelect;

class AccessQueryExpression
{
public:
    // The types Access computes with, as far as a translation tells them apart.
    enum class Type { Unknown, Boolean, Byte, Integer, Long, Single, Double, Currency, Decimal, Text, Date, Guid, Binary };
    static Type typeOf(int adoType);

    // The columns an expression may name: how a column stands in the
    // destination's SQL (an empty text for one the query cannot read) and
    // its type. qualifier is the table or alias before the "." or empty.
    struct Columns
    {
        std::function<QString(const QString &qualifier, const QString &column)> sqlOf;
        std::function<Type(const QString &qualifier, const QString &column)> typeOf;
        // A validation rule's column, which a comparison without its left
        // side tests; empty where there is none.
        QString testedSql;
        Type testedType = Type::Unknown;
        // A CHECK constraint reads one row: no aggregates, and the clock only
        // where the destination takes it there.
        bool forCheck = false;
        // Writes a subquery of the expression, or throws Untranslatable
        // with why not; unset where subqueries are refused.
        std::function<QString(const AccessSelect &)> subquerySql;
    };

    // A value (a column of the select list, a grouping or ordering term).
    static std::optional<QString> value(const QString &expression, const Columns &columns, const SqlDialect &dialect,
                                        QString *why);
    // A condition (WHERE, HAVING).
    static std::optional<QString> condition(const QString &expression, const Columns &columns,
                                            const SqlDialect &dialect, QString *why);
    // The same two for an expression the parser has read.
    static std::optional<QString> value(const AccessExpressionNode &expression, const Columns &columns,
                                        const SqlDialect &dialect, QString *why);
    static std::optional<QString> condition(const AccessExpressionNode &expression, const Columns &columns,
                                            const SqlDialect &dialect, QString *why);
};
