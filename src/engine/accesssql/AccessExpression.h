// Access expressions as the design keeps them (default values, validation
// rules) and what they become on a destination. An expression is parsed
// whole; what this translator does not know (other functions, references to
// other tables, date arithmetic) is refused with the reason, never guessed.
//
// A default becomes a constant of the column's kind, or the dialect's current
// date, time stamp or new GUID; a rule becomes a condition. A column's rule
// tests the column without naming it (">=0", "Between 1 And 9"): a comparison
// without a left side compares the column.
#pragma once

#include "engine/accesssql/AccessQueryExpression.h"

#include <QString>
#include <functional>
#include <optional>

class SqlDialect;

class AccessExpression
{
public:
    // What a default must fit: the kind of its column's values.
    enum class ValueKind { Number, Boolean, Text, Date, Guid, Other };
    static ValueKind kindOf(int adoType);

    struct Column
    {
        ValueKind kind = ValueKind::Other;
        int textLength = 0;                 // characters of a text column; 0 for no limit
        bool expressionDefaultsOnly = false; // the type takes a DEFAULT only in parentheses
    };

    // The text after DEFAULT; an empty text for a default of Null, which
    // needs no clause. Nothing, with why set, when it does not translate.
    static std::optional<QString> defaultValue(const QString &expression, const Column &column,
                                               const SqlDialect &dialect, QString *why);

    // A condition for CHECK. testedColumn is the column's name as it stands in
    // statements (empty for a rule of the table); nameOf gives the same for a
    // column the rule names, and an empty text for one the table lacks.
    // Operators and functions other than Len, Date() and Now() are written
    // with the columns' types (typeOf by source name; testedType the tested
    // column's), as a saved query's are; without types they are refused.
    static std::optional<QString> condition(const QString &rule, const QString &testedColumn,
                                            const std::function<QString(const QString &)> &nameOf,
                                            const SqlDialect &dialect, QString *why,
                                            const std::function<AccessQueryExpression::Type(const QString &)> &typeOf = {},
                                            AccessQueryExpression::Type testedType = AccessQueryExpression::Type::Unknown);
};
