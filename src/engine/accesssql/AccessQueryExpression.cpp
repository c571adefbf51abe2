// Writes the parser's tree of a query expression with its types. Each part
// becomes SQL with the type Access gives it and whether it can be Null;
// operators and functions are allowed only for the types where the
// dialect's template gives Access's result. Every binary operation is
// written in parentheses, so the destination's precedence cannot change it.
#include "engine/accesssql/AccessQueryExpression.h"

#include "connectivity/access/AdoConstants.h"
#include "engine/accesssql/AccessExpressionParser.h"
#include "engine/rows/InsertStatementWriter.h"
#include "engine/dialect/SqlDialect.h"

#include <QSet>
#include <QStringList>

namespace {

using Node = AccessExpressionNode;
using Type = AccessQueryExpression::Type;

struct Typed
{
    Typed() = default;
    Typed(QString sqlText, Type valueType, bool canBeNull) : sql(std::move(sqlText)), type(valueType), nullable(canBeNull) {}

    QString sql;
    Type type = Type::Unknown;
    bool nullable = true;
    bool nullLiteral = false;
    bool textLiteral = false;   // a text constant; its value in text
    QString text;
};

bool isWhole(Type t) { return t == Type::Byte || t == Type::Integer || t == Type::Long; }
bool isNumber(Type t)
{
    return isWhole(t) || t == Type::Single || t == Type::Double || t == Type::Currency || t == Type::Decimal;
}

QString typeName(Type t)
{
    switch (t) {
    case Type::Unknown: return QStringLiteral("value of unknown type");
    case Type::Boolean: return QStringLiteral("Yes/No value");
    case Type::Byte: case Type::Integer: case Type::Long: return QStringLiteral("whole number");
    case Type::Single: return QStringLiteral("Single");
    case Type::Double: return QStringLiteral("Double");
    case Type::Currency: return QStringLiteral("Currency value");
    case Type::Decimal: return QStringLiteral("Decimal value");
    case Type::Text: return QStringLiteral("text");
    case Type::Date: return QStringLiteral("date");
    case Type::Guid: return QStringLiteral("GUID");
    case Type::Binary: return QStringLiteral("binary value");
    }
    return QString();
}

// The class a comparison needs on both sides.
int comparisonClass(Type t)
{
    if (isNumber(t))
        return 1;
    switch (t) {
    case Type::Text: return 2;
    case Type::Date: return 3;
    case Type::Boolean: return 4;
    case Type::Guid: return 5;
    case Type::Binary: return 6;
    default: return 0;
    }
}

// The template with %1 to %9 replaced in one pass, so that a value holding
// "%2" (a LIKE pattern) is never read as a placeholder.
QString fill(const QString &pattern, const QStringList &values)
{
    QString out;
    out.reserve(pattern.size() + 32);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'%' && i + 1 < pattern.size() && pattern[i + 1] >= u'1' && pattern[i + 1] <= u'9') {
            const int index = pattern[i + 1].digitValue() - 1;
            Q_ASSERT(index < values.size());
            out += values.value(index);
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

class Writer
{
public:
    Writer(const AccessQueryExpression::Columns &columns, const SqlDialect &dialect)
        : m_columns(columns), m_dialect(dialect), m_words(dialect.expressionWords()) {}

    Typed value(const Node &n) const
    {
        switch (n.kind) {
        case Node::Number: return number(n.text);
        case Node::Text: {
            Typed t{m_dialect.textLiteral(n.text), Type::Text, false};
            t.textLiteral = true;
            t.text = n.text;
            return t;
        }
        case Node::Date: {
            const std::optional<QDateTime> date = AccessExpressionParser::date(n.text);
            if (!date)
                throw Untranslatable(QStringLiteral("the date #%1#").arg(n.text));
            return {fill(m_words.dateLiteral, {m_dialect.quotedLiteral(InsertStatementWriter::ConvDate(*date))}),
                    Type::Date, false};
        }
        case Node::Boolean: return {booleanLiteral(n.text == QLatin1String("1")), Type::Boolean, false};
        case Node::Null: {
            Typed t{QStringLiteral("NULL"), Type::Unknown, true};
            t.nullLiteral = true;
            return t;
        }
        case Node::Column: {
            const QString sql = m_columns.sqlOf ? m_columns.sqlOf(n.qualifier, n.text) : QString();
            if (sql.isEmpty())
                throw Untranslatable(QStringLiteral("'%1', which is no column of what it reads").arg(columnName(n)));
            return {sql, m_columns.typeOf ? m_columns.typeOf(n.qualifier, n.text) : Type::Unknown, true};
        }
        case Node::Negate: {
            const Typed inner = value(*n.parts[0]);
            requireNumber(inner, QStringLiteral("a minus"));
            return {QStringLiteral("(-") + inner.sql + u')', inner.type == Type::Byte ? Type::Integer : inner.type,
                    inner.nullable};
        }
        case Node::Binary: return binary(n);
        case Node::Call: return call(n);
        case Node::Star: throw Untranslatable(QStringLiteral("* where a value should stand"));
        case Node::Tested:
            if (m_columns.testedSql.isEmpty())
                throw Untranslatable(QStringLiteral("a comparison without its left side"));
            return {m_columns.testedSql, m_columns.testedType, true};
        case Node::Subquery: case Node::Exists: throw Untranslatable(QStringLiteral("a subquery inside an expression"));
        case Node::Not: case Node::Between: case Node::In: case Node::Like: case Node::IsNull: break;
        }
        throw Untranslatable(QStringLiteral("a condition as a column's value, which Access gives as -1 or 0"));
    }

    QString condition(const Node &n) const
    {
        switch (n.kind) {
        case Node::Not: return QStringLiteral("(NOT ") + condition(*n.parts[0]) + u')';
        case Node::Binary: {
            if (n.text == QLatin1String("AND") || n.text == QLatin1String("OR"))
                return u'(' + condition(*n.parts[0]) + u' ' + n.text + u' ' + condition(*n.parts[1]) + u')';
            static const QSet<QString> comparisons = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                                      QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
            if (comparisons.contains(n.text)) {
                const Typed left = value(*n.parts[0]);
                const Typed right = value(*n.parts[1]);
                requireComparable(left, right);
                return u'(' + left.sql + u' ' + n.text + u' ' + right.sql + u')';
            }
            break;
        }
        case Node::Between: {
            const Typed tested = value(*n.parts[0]);
            const Typed low = value(*n.parts[1]);
            const Typed high = value(*n.parts[2]);
            requireComparable(tested, low);
            requireComparable(tested, high);
            return u'(' + tested.sql + (n.negated ? QStringLiteral(" NOT") : QString()) + QStringLiteral(" BETWEEN ")
                    + low.sql + QStringLiteral(" AND ") + high.sql + u')';
        }
        case Node::In: {
            if (n.query)
                throw Untranslatable(QStringLiteral("a subquery inside an expression"));
            const Typed tested = value(*n.parts[0]);
            QStringList values;
            for (qsizetype i = 1; i < n.parts.size(); ++i) {
                const Typed v = value(*n.parts[i]);
                requireComparable(tested, v);
                values.append(v.sql);
            }
            return u'(' + tested.sql + (n.negated ? QStringLiteral(" NOT") : QString()) + QStringLiteral(" IN (")
                    + values.join(QStringLiteral(", ")) + QStringLiteral("))");
        }
        case Node::Like: {
            const Typed tested = value(*n.parts[0]);
            if (n.parts[1]->kind != Node::Text)
                throw Untranslatable(QStringLiteral("Like with a pattern that is not a text"));
            if (tested.type != Type::Text && tested.type != Type::Unknown)
                throw Untranslatable(QStringLiteral("Like on a %1").arg(typeName(tested.type)));
            return u'(' + tested.sql + (n.negated ? QStringLiteral(" NOT") : QString()) + QStringLiteral(" LIKE ")
                    + m_dialect.textLiteral(AccessExpressionParser::likePattern(n.parts[1]->text)) + u')';
        }
        case Node::IsNull:
            return u'(' + value(*n.parts[0]).sql + (n.negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)"));
        case Node::Call:
            if (n.text == QLatin1String("ISNULL")) {
                if (n.parts.size() != 1)
                    throw Untranslatable(QStringLiteral("IsNull with other than one argument"));
                return u'(' + value(*n.parts[0]).sql + QStringLiteral(" IS NULL)");
            }
            break;
        default: break;
        }
        // A Yes/No value stands for itself; Access takes any other non-zero
        // value as true, which a destination's condition does not.
        const Typed v = value(n);
        if (v.type != Type::Boolean)
            throw Untranslatable(QStringLiteral("a %1 where a condition should stand").arg(typeName(v.type)));
        return u'(' + v.sql + QStringLiteral(" = ") + booleanLiteral(true) + u')';
    }

private:
    static QString columnName(const Node &n)
    {
        return n.qualifier.isEmpty() ? n.text : n.qualifier + u'.' + n.text;
    }

    QString booleanLiteral(bool value) const
    {
        return value ? m_dialect.designWords().trueValue : m_dialect.designWords().falseValue;
    }

    static Typed number(const QString &text)
    {
        bool whole = false;
        const qint64 value = text.toLongLong(&whole);
        // Access reads a whole number that fits 32 bits as a Long, any
        // other as a Double.
        if (whole && value <= 2147483647)
            return {text, value <= 32767 ? Type::Integer : Type::Long, false};
        bool ok = false;
        text.toDouble(&ok);
        if (!ok)
            throw Untranslatable(QStringLiteral("the number %1").arg(text));
        return {text, Type::Double, false};
    }

    // A number as a double. Also a literal with a decimal point, which
    // Access reads as a double and the destinations as an exact number.
    QString asDouble(const Typed &t) const
    {
        return fill(m_words.asDouble, {t.sql});
    }

    void requireNumber(const Typed &t, const QString &what) const
    {
        if (t.type == Type::Unknown && !t.nullLiteral)
            throw Untranslatable(QStringLiteral("%1 on a value whose type is not known").arg(what));
        if (!t.nullLiteral && !isNumber(t.type))
            throw Untranslatable(QStringLiteral("%1 on a %2").arg(what, typeName(t.type)));
    }

    // Where Currency and Decimal values are kept as text, only their
    // digits are exact: sums, comparisons and the like would go by text.
    void requireExact(const Typed &t, const QString &what) const
    {
        if ((t.type == Type::Currency || t.type == Type::Decimal) && m_words.wholeAsCurrency.isEmpty())
            throw Untranslatable(QStringLiteral("%1 on a %2, which the destination keeps as text")
                                         .arg(what, typeName(t.type)));
    }

    void requireComparable(const Typed &left, const Typed &right) const
    {
        requireExact(left, QStringLiteral("a comparison"));
        requireExact(right, QStringLiteral("a comparison"));
        const int a = comparisonClass(left.type), b = comparisonClass(right.type);
        if (a != 0 && b != 0 && a != b)
            throw Untranslatable(QStringLiteral("a comparison of a %1 with a %2, which Access converts its own way")
                                         .arg(typeName(left.type), typeName(right.type)));
    }

    Typed binary(const Node &n) const
    {
        const QString &op = n.text;
        if (op == QLatin1String("&"))
            return join(value(*n.parts[0]), value(*n.parts[1]));
        if (op == QLatin1String("AND") || op == QLatin1String("OR") || op == QLatin1String("=")
            || op == QLatin1String("<>") || op == QLatin1String("<") || op == QLatin1String(">")
            || op == QLatin1String("<=") || op == QLatin1String(">="))
            throw Untranslatable(QStringLiteral("a condition as a column's value, which Access gives as -1 or 0"));
        const Typed left = value(*n.parts[0]);
        const Typed right = value(*n.parts[1]);
        const bool nullable = left.nullable || right.nullable;
        if (op == QLatin1String("+") && left.type == Type::Text && right.type == Type::Text)
            return {fill(m_words.concat, {left.sql, right.sql}), Type::Text, nullable};
        const QString what = QStringLiteral("the operator %1").arg(op);
        requireNumber(left, what);
        requireNumber(right, what);
        for (const Typed *t : {&left, &right}) {
            if (t->type == Type::Single)
                throw Untranslatable(what + QStringLiteral(" on a Single, which Access computes in single precision"));
            if (t->type == Type::Decimal)
                throw Untranslatable(what + QStringLiteral(" on a Decimal value, which Access rounds its own way"));
        }
        if (op == QLatin1String("/")) {
            // Access divides as doubles whatever the operands' types.
            return {u'(' + asDouble(left) + QStringLiteral(" / ") + asDouble(right) + u')', Type::Double, true};
        }
        if (op == QLatin1String("\\") || op == QLatin1String("MOD")) {
            // Access rounds a fraction to a whole number first, half to even.
            if (!isWhole(left.type) && !left.nullLiteral)
                throw Untranslatable(what + QStringLiteral(" on a %1, which Access rounds first").arg(typeName(left.type)));
            if (!isWhole(right.type) && !right.nullLiteral)
                throw Untranslatable(what + QStringLiteral(" on a %1, which Access rounds first").arg(typeName(right.type)));
            return {fill(op == QLatin1String("MOD") ? m_words.modulo : m_words.integerDivision, {left.sql, right.sql}),
                    Type::Long, true};
        }
        if (op != QLatin1String("+") && op != QLatin1String("-") && op != QLatin1String("*"))
            throw Untranslatable(what);
        Type result = Type::Long;
        const bool currency = left.type == Type::Currency || right.type == Type::Currency;
        const bool floating = left.type == Type::Double || right.type == Type::Double;
        if (currency && floating)
            throw Untranslatable(what + QStringLiteral(" on Currency and Double, which Access rounds its own way"));
        if (currency) {
            if (m_words.wholeAsCurrency.isEmpty())
                throw Untranslatable(what + QStringLiteral(" on Currency, which the destination does not keep exact"));
            if (op == QLatin1String("*") && left.type == Type::Currency && right.type == Type::Currency)
                throw Untranslatable(QStringLiteral("Currency times Currency, which Access rounds to 4 places"));
            result = Type::Currency;
        } else if (floating) {
            result = Type::Double;
            // Both as doubles, so that a decimal literal is not exact here
            // where it is a double in Access.
            return {u'(' + asDouble(left) + u' ' + op + u' ' + asDouble(right) + u')', result, nullable};
        }
        return {u'(' + left.sql + u' ' + op + u' ' + right.sql + u')', result, nullable};
    }

    // Access's &: Null joins as an empty text, the result is Null only when
    // both sides are, and a whole number joins as its digits.
    Typed join(const Typed &left, const Typed &right) const
    {
        const auto asText = [&](const Typed &t) -> QString {
            if (t.nullLiteral)
                return m_dialect.textLiteral(QString());
            QString sql;
            if (t.type == Type::Text)
                sql = t.sql;
            else if (isWhole(t.type))
                sql = fill(m_words.wholeAsText, {t.sql});
            else if (t.type == Type::Unknown)
                throw Untranslatable(QStringLiteral("& joining a value whose type is not known"));
            else
                throw Untranslatable(QStringLiteral("& joining a %1, which Access writes as text its own way")
                                             .arg(typeName(t.type)));
            return t.nullable ? QStringLiteral("COALESCE(") + sql + QStringLiteral(", ") + m_dialect.textLiteral(QString()) + u')'
                              : sql;
        };
        const QString joined = fill(m_words.concat, {asText(left), asText(right)});
        if (!left.nullable || !right.nullable)
            return {joined, Type::Text, false};
        return {QStringLiteral("CASE WHEN ") + left.sql + QStringLiteral(" IS NULL AND ") + right.sql
                        + QStringLiteral(" IS NULL THEN NULL ELSE ") + joined + QStringLiteral(" END"),
                Type::Text, true};
    }

    // The type two values share as the two results of IIf or Nz.
    static Type common(const Typed &a, const Typed &b, const QString &what)
    {
        if (a.nullLiteral)
            return b.type;
        if (b.nullLiteral)
            return a.type;
        if (a.type == b.type && a.type != Type::Unknown)
            return a.type;
        if (isWhole(a.type) && isWhole(b.type))
            return Type::Long;
        // A whole number beside a Currency or Double value is the same
        // number in either type.
        for (const auto &[whole, other] : {std::pair(a.type, b.type), std::pair(b.type, a.type)})
            if (isWhole(whole) && (other == Type::Currency || other == Type::Double))
                return other;
        if (a.type == Type::Unknown || b.type == Type::Unknown)
            throw Untranslatable(what + QStringLiteral(" of values whose types are not known"));
        throw Untranslatable(what + QStringLiteral(" of a %1 and a %2, which the destination would make one type")
                                     .arg(typeName(a.type), typeName(b.type)));
    }

    QString literalInterval(const Node &n, const QString &function) const
    {
        if (n.kind != Node::Text)
            throw Untranslatable(function + QStringLiteral(" with an interval that is not a text"));
        return n.text.toLower();
    }

    void requireDate(const Typed &t, const QString &function) const
    {
        if (t.type != Type::Date && !t.nullLiteral)
            throw Untranslatable(QStringLiteral("%1 of a %2").arg(function, typeName(t.type)));
    }

    void requireText(const Typed &t, const QString &function) const
    {
        if (t.type != Type::Text && !t.nullLiteral)
            throw Untranslatable(QStringLiteral("%1 of a %2").arg(function, typeName(t.type)));
    }

    void requireWhole(const Typed &t, const QString &function) const
    {
        if (!isWhole(t.type) && !t.nullLiteral)
            throw Untranslatable(QStringLiteral("%1 with a %2 where a whole number should stand").arg(function, typeName(t.type)));
    }

    QString functionTemplate(const QString &key, const QString &function) const
    {
        const QString pattern = m_words.functions.value(key);
        if (pattern.isEmpty())
            throw Untranslatable(QStringLiteral("the function %1, which the destination does not do as Access does").arg(function));
        return pattern;
    }

    Typed call(const Node &n) const
    {
        const QString &f = n.text;
        const qsizetype count = n.parts.size();
        const auto arguments = [&](qsizetype low, qsizetype high) {
            if (count < low || count > high)
                throw Untranslatable(QStringLiteral("the function %1 with %2 arguments").arg(f).arg(count));
        };
        if (f == QLatin1String("IIF")) {
            arguments(3, 3);
            const QString test = condition(*n.parts[0]);
            const Typed yes = value(*n.parts[1]);
            const Typed no = value(*n.parts[2]);
            return {QStringLiteral("CASE WHEN ") + test + QStringLiteral(" THEN ") + yes.sql + QStringLiteral(" ELSE ")
                            + no.sql + QStringLiteral(" END"),
                    common(yes, no, QStringLiteral("IIf")), yes.nullable || no.nullable};
        }
        if (f == QLatin1String("NZ")) {
            arguments(1, 2);
            const Typed tested = value(*n.parts[0]);
            if (count == 1) {
                // In a query Nz gives an empty text for Null, which is the
                // same value only where the column is a text.
                if (tested.type != Type::Text)
                    throw Untranslatable(QStringLiteral("Nz without its second argument on a %1").arg(typeName(tested.type)));
                return {QStringLiteral("COALESCE(") + tested.sql + QStringLiteral(", ") + m_dialect.textLiteral(QString())
                                + u')',
                        Type::Text, false};
            }
            const Typed otherwise = value(*n.parts[1]);
            return {QStringLiteral("COALESCE(") + tested.sql + QStringLiteral(", ") + otherwise.sql + u')',
                    common(tested, otherwise, QStringLiteral("Nz")), tested.nullable && otherwise.nullable};
        }
        static const QSet<QString> aggregates = {QStringLiteral("SUM"), QStringLiteral("COUNT"), QStringLiteral("AVG"),
                                                 QStringLiteral("MIN"), QStringLiteral("MAX")};
        if (aggregates.contains(f)) {
            if (m_columns.forCheck)
                throw Untranslatable(QStringLiteral("the function %1, which a rule of one row cannot have").arg(f));
            arguments(1, 1);
            if (f == QLatin1String("COUNT") && n.parts[0]->kind == Node::Star)
                return {QStringLiteral("COUNT(*)"), Type::Long, false};
            const Typed v = value(*n.parts[0]);
            if (f == QLatin1String("COUNT"))
                return {QStringLiteral("COUNT(") + v.sql + u')', Type::Long, false};
            requireExact(v, f);
            if (f == QLatin1String("MIN") || f == QLatin1String("MAX"))
                return {f + u'(' + v.sql + u')', v.type, true};
            requireNumber(v, f == QLatin1String("SUM") ? QStringLiteral("Sum") : QStringLiteral("Avg"));
            if (v.type == Type::Single || v.type == Type::Decimal)
                throw Untranslatable(QStringLiteral("%1 of a %2, which Access adds up its own way").arg(f, typeName(v.type)));
            if (f == QLatin1String("AVG")) {
                if (v.type == Type::Currency)
                    throw Untranslatable(QStringLiteral("Avg of a Currency value, which Access rounds its own way"));
                return {QStringLiteral("AVG(") + asDouble(v) + u')', Type::Double, true};
            }
            return {QStringLiteral("SUM(") + v.sql + u')', v.type == Type::Currency ? Type::Currency
                                                                : v.type == Type::Double ? Type::Double
                                                                                         : Type::Long,
                    true};
        }
        if (f == QLatin1String("CCUR")) {
            arguments(1, 1);
            const Typed v = value(*n.parts[0]);
            if (v.type == Type::Currency)
                return v;
            requireNumber(v, QStringLiteral("CCur"));
            QString pattern;
            if (isWhole(v.type))
                pattern = m_words.wholeAsCurrency;
            else if (v.type == Type::Double)
                pattern = m_words.doubleAsCurrency;
            else
                throw Untranslatable(QStringLiteral("CCur of a %1, which Access rounds its own way").arg(typeName(v.type)));
            if (pattern.isEmpty() || m_words.wholeAsCurrency.isEmpty())
                throw Untranslatable(QStringLiteral("CCur, which the destination does not keep exact"));
            return {fill(pattern, {v.sql}), Type::Currency, v.nullable};
        }
        if (f == QLatin1String("CDBL")) {
            arguments(1, 1);
            const Typed v = value(*n.parts[0]);
            requireNumber(v, QStringLiteral("CDbl"));
            if (v.type == Type::Decimal)
                throw Untranslatable(QStringLiteral("CDbl of a Decimal value"));
            return {asDouble(v), Type::Double, v.nullable};
        }
        if (f == QLatin1String("CINT") || f == QLatin1String("CLNG")) {
            arguments(1, 1);
            const Typed v = value(*n.parts[0]);
            if (!isWhole(v.type))
                throw Untranslatable(QStringLiteral("%1 of a %2, which Access rounds half to the even number")
                                             .arg(f == QLatin1String("CINT") ? QStringLiteral("CInt") : QStringLiteral("CLng"),
                                                  typeName(v.type)));
            return v;
        }
        if (f == QLatin1String("CSTR")) {
            arguments(1, 1);
            const Typed v = value(*n.parts[0]);
            if (v.type == Type::Text)
                return v;
            if (!isWhole(v.type))
                throw Untranslatable(QStringLiteral("CStr of a %1, which Access writes as text its own way").arg(typeName(v.type)));
            return {fill(m_words.wholeAsText, {v.sql}), Type::Text, v.nullable};
        }
        if (f == QLatin1String("CDATE")) {
            arguments(1, 1);
            const Typed v = value(*n.parts[0]);
            if (v.type != Type::Date)
                throw Untranslatable(QStringLiteral("CDate of a %1, which Access reads by the regional settings").arg(typeName(v.type)));
            return v;
        }
        static const QHash<QString, QString> parts = {{QStringLiteral("YEAR"), QStringLiteral("yyyy")},
                                                      {QStringLiteral("MONTH"), QStringLiteral("m")},
                                                      {QStringLiteral("DAY"), QStringLiteral("d")},
                                                      {QStringLiteral("HOUR"), QStringLiteral("h")},
                                                      {QStringLiteral("MINUTE"), QStringLiteral("n")},
                                                      {QStringLiteral("SECOND"), QStringLiteral("s")}};
        if (f == QLatin1String("WEEKDAY")
            || (f == QLatin1String("DATEPART") && count >= 1 && n.parts[0]->kind == Node::Text
                && n.parts[0]->text.compare(QLatin1String("w"), Qt::CaseInsensitive) == 0)) {
            const bool part = f == QLatin1String("DATEPART");
            arguments(part ? 2 : 1, part ? 4 : 2);
            const Typed date = value(*n.parts[part ? 1 : 0]);
            requireDate(date, f);
            // The week starts on Sunday unless a literal day says otherwise;
            // 0 is the system's setting, which the destination cannot know.
            int first = 1;
            if (count > (part ? 2 : 1)) {
                const Node &day = *n.parts[part ? 2 : 1];
                first = day.kind == Node::Number ? day.text.toInt() : 0;
                if (first < 1 || first > 7)
                    throw Untranslatable(QStringLiteral("%1 with a first day of the week that is not a day from 1 to 7")
                                                 .arg(f));
            }
            const QString sunday = fill(m_words.weekday, {date.sql});
            const QString sql = first == 1 ? sunday
                                           : fill(QStringLiteral("(((%1 - %2 + 7) % 7) + 1)"),
                                                  {sunday, QString::number(first)});
            return {sql, Type::Integer, date.nullable};
        }
        if (parts.contains(f) || f == QLatin1String("DATEPART")) {
            QString interval;
            Typed date;
            if (f == QLatin1String("DATEPART")) {
                // The first day of the week and of the year matter only to
                // weeks, which are not translated.
                arguments(2, 4);
                interval = literalInterval(*n.parts[0], QStringLiteral("DatePart"));
                date = value(*n.parts[1]);
            } else {
                arguments(1, 1);
                interval = parts.value(f);
                date = value(*n.parts[0]);
            }
            requireDate(date, f);
            const QString pattern = m_words.datePart.value(interval);
            if (pattern.isEmpty())
                throw Untranslatable(QStringLiteral("DatePart with the interval \"%1\"").arg(interval));
            return {fill(pattern, {date.sql}), Type::Integer, date.nullable};
        }
        if (f == QLatin1String("DATEADD")) {
            arguments(3, 3);
            const QString interval = literalInterval(*n.parts[0], QStringLiteral("DateAdd"));
            const Typed amount = value(*n.parts[1]);
            const Typed date = value(*n.parts[2]);
            requireWhole(amount, QStringLiteral("DateAdd"));
            requireDate(date, QStringLiteral("DateAdd"));
            const QString pattern = m_words.dateAdd.value(interval == QLatin1String("w") ? QStringLiteral("d") : interval);
            if (pattern.isEmpty())
                throw Untranslatable(QStringLiteral("DateAdd with the interval \"%1\", which the destination does not "
                                                    "add as Access does")
                                             .arg(interval));
            return {fill(pattern, {amount.sql, date.sql}), Type::Date, amount.nullable || date.nullable};
        }
        if (f == QLatin1String("DATEDIFF")) {
            arguments(3, 5);
            const QString interval = literalInterval(*n.parts[0], QStringLiteral("DateDiff"));
            const Typed first = value(*n.parts[1]);
            const Typed second = value(*n.parts[2]);
            requireDate(first, QStringLiteral("DateDiff"));
            requireDate(second, QStringLiteral("DateDiff"));
            const QString pattern = m_words.dateDiff.value(interval);
            if (pattern.isEmpty())
                throw Untranslatable(QStringLiteral("DateDiff with the interval \"%1\", which the destination does not "
                                                    "count as Access does")
                                             .arg(interval));
            return {fill(pattern, {first.sql, second.sql}), Type::Long, first.nullable || second.nullable};
        }
        if (f == QLatin1String("DATE") || f == QLatin1String("NOW")) {
            arguments(0, 0);
            const SqlDialect::DesignWords &words = m_dialect.designWords();
            const QString sql = f == QLatin1String("DATE") ? words.today : words.now;
            if (m_columns.forCheck && !words.clockInConditions)
                throw Untranslatable(QStringLiteral("the function %1, which the destination does not take in a CHECK").arg(f));
            if (sql.isEmpty())
                throw Untranslatable(QStringLiteral("the function %1").arg(f));
            return {sql, Type::Date, false};
        }
        if (f == QLatin1String("UCASE") || f == QLatin1String("LCASE") || f == QLatin1String("LTRIM")
            || f == QLatin1String("RTRIM") || f == QLatin1String("TRIM") || f == QLatin1String("LEN")) {
            arguments(1, 1);
            const Typed v = value(*n.parts[0]);
            requireText(v, f);
            return {fill(functionTemplate(f, f), {v.sql}), f == QLatin1String("LEN") ? Type::Long : Type::Text, v.nullable};
        }
        if (f == QLatin1String("LEFT") || f == QLatin1String("RIGHT")) {
            arguments(2, 2);
            const Typed text = value(*n.parts[0]);
            const Typed length = value(*n.parts[1]);
            requireText(text, f);
            requireWhole(length, f);
            return {fill(functionTemplate(f, f), {text.sql, length.sql}), Type::Text, text.nullable || length.nullable};
        }
        if (f == QLatin1String("MID")) {
            arguments(2, 3);
            QStringList sql;
            bool nullable = false;
            for (qsizetype i = 0; i < count; ++i) {
                const Typed v = value(*n.parts[i]);
                if (i == 0)
                    requireText(v, f);
                else
                    requireWhole(v, f);
                sql.append(v.sql);
                nullable = nullable || v.nullable;
            }
            return {fill(functionTemplate(count == 2 ? QStringLiteral("MID2") : QStringLiteral("MID3"), f), sql), Type::Text,
                    nullable};
        }
        if (f == QLatin1String("INSTR")) {
            if (count != 2)
                throw Untranslatable(QStringLiteral("InStr with other than two arguments"));
            const Typed searched = value(*n.parts[0]);
            const Typed sought = value(*n.parts[1]);
            requireText(searched, f);
            requireText(sought, f);
            if (m_words.inStrNeedsText && !(sought.textLiteral && !sought.text.isEmpty()))
                throw Untranslatable(QStringLiteral("InStr looking for a text that may be empty, which the destination "
                                                    "does not find at 1 as Access does"));
            return {fill(functionTemplate(f, f), {searched.sql, sought.sql}), Type::Long, searched.nullable || sought.nullable};
        }
        if (f == QLatin1String("ABS") || f == QLatin1String("INT") || f == QLatin1String("FIX")) {
            arguments(1, 1);
            const Typed v = value(*n.parts[0]);
            requireNumber(v, f);
            if (isWhole(v.type) && f != QLatin1String("ABS"))
                return v;
            if (v.type == Type::Single || v.type == Type::Decimal)
                throw Untranslatable(QStringLiteral("%1 of a %2").arg(f, typeName(v.type)));
            if (v.type == Type::Currency && m_words.wholeAsCurrency.isEmpty())
                throw Untranslatable(QStringLiteral("%1 of a Currency value, which the destination does not keep exact").arg(f));
            return {fill(functionTemplate(f, f), {v.sql}), v.type, v.nullable};
        }
        if (f == QLatin1String("ISNULL"))
            throw Untranslatable(QStringLiteral("IsNull as a value, which Access gives as -1 or 0"));
        if (f == QLatin1String("ROUND"))
            throw Untranslatable(QStringLiteral("Round, which Access does half to the even number and the destinations' "
                                                "ROUND on exact numbers half away from zero"));
        if (f == QLatin1String("FORMAT"))
            throw Untranslatable(QStringLiteral("Format, whose text follows the regional settings"));
        if (f == QLatin1String("CSNG"))
            throw Untranslatable(QStringLiteral("CSng, which rounds to single precision"));
        throw Untranslatable(QStringLiteral("the function %1").arg(f));
    }

    const AccessQueryExpression::Columns &m_columns;
    const SqlDialect &m_dialect;
    const ExpressionWords &m_words;
};

} // namespace

AccessQueryExpression::Type AccessQueryExpression::typeOf(int adoType)
{
    switch (adoType) {
    case Ado::adUnsignedTinyInt: case Ado::adTinyInt: return Type::Byte;
    case Ado::adSmallInt: return Type::Integer;
    case Ado::adInteger: return Type::Long;
    case Ado::adSingle: return Type::Single;
    case Ado::adDouble: return Type::Double;
    case Ado::adCurrency: return Type::Currency;
    case Ado::adDecimal: case Ado::adNumeric: return Type::Decimal;
    case Ado::adBoolean: return Type::Boolean;
    case Ado::adBSTR: case Ado::adChar: case Ado::adWChar: case Ado::adVarChar: case Ado::adVarWChar:
    case Ado::adLongVarChar: case Ado::adLongVarWChar:
        return Type::Text;
    case Ado::adDate: case Ado::adDBDate: case Ado::adDBTimeStamp: return Type::Date;
    case Ado::adGUID: return Type::Guid;
    case Ado::adBinary: case Ado::adVarBinary: case Ado::adLongVarBinary: return Type::Binary;
    default: return Type::Unknown;
    }
}

std::optional<QString> AccessQueryExpression::value(const QString &expression, const Columns &columns,
                                                    const SqlDialect &dialect, QString *why)
{
    try {
        return value(*AccessExpressionParser::parse(expression, false), columns, dialect, why);
    } catch (const Untranslatable &error) {
        if (why)
            *why = QString::fromStdString(error.what());
        return std::nullopt;
    }
}

std::optional<QString> AccessQueryExpression::condition(const QString &expression, const Columns &columns,
                                                        const SqlDialect &dialect, QString *why)
{
    try {
        return condition(*AccessExpressionParser::parse(expression, !columns.testedSql.isEmpty()), columns, dialect, why);
    } catch (const Untranslatable &error) {
        if (why)
            *why = QString::fromStdString(error.what());
        return std::nullopt;
    }
}

std::optional<QString> AccessQueryExpression::value(const AccessExpressionNode &expression, const Columns &columns,
                                                    const SqlDialect &dialect, QString *why)
{
    try {
        return Writer(columns, dialect).value(expression).sql;
    } catch (const Untranslatable &error) {
        if (why)
            *why = QString::fromStdString(error.what());
        return std::nullopt;
    }
}

std::optional<QString> AccessQueryExpression::condition(const AccessExpressionNode &expression, const Columns &columns,
                                                        const SqlDialect &dialect, QString *why)
{
    try {
        return Writer(columns, dialect).condition(expression);
    } catch (const Untranslatable &error) {
        if (why)
            *why = QString::fromStdString(error.what());
        return std::nullopt;
    }
}
