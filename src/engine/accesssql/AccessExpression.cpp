// Defaults and validation rules from the parser's tree: a default is folded
// to a constant, a rule written as SQL. Every binary operation is written in parentheses, so the
// destination's precedence rules cannot change what a condition means.
#include "engine/accesssql/AccessExpression.h"
#include "engine/accesssql/AccessExpressionParser.h"

#include "connectivity/access/AdoConstants.h"
#include "engine/rows/InsertStatementWriter.h"
#include "engine/dialect/SqlDialect.h"

#include <QDateTime>
#include <QList>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

using Node = AccessExpressionNode;
using NodePtr = AccessExpressionNodePtr;

// What the writer of conditions leaves to the writer of query expressions,
// which knows the operands' types.
struct NeedsTypes : Untranslatable
{
    using Untranslatable::Untranslatable;
};

// A constant, folded from a default's tree.
struct Constant
{
    enum Kind { Number, Text, Boolean, Date, Now, Today, NewGuid, Null } kind = Null;
    QString text;      // number or text
    double number = 0;
    bool flag = false;
    QDateTime date;

    static Constant of(Kind kind, QString text = QString(), double number = 0)
    {
        Constant c;
        c.kind = kind;
        c.text = std::move(text);
        c.number = number;
        return c;
    }
    static Constant boolean(bool value)
    {
        Constant c = of(Boolean);
        c.flag = value;
        return c;
    }
};

QString numberText(double value)
{
    if (value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 17);
}

Constant fold(const Node &n)
{
    switch (n.kind) {
    case Node::Number: {
        bool ok = false;
        const double value = n.text.toDouble(&ok);
        if (!ok)
            throw Untranslatable(QStringLiteral("the number %1").arg(n.text));
        return Constant::of(Constant::Number, n.text, value);
    }
    case Node::Text: return Constant::of(Constant::Text, n.text);
    case Node::Boolean: return Constant::boolean(n.text == QLatin1String("1"));
    case Node::Null: return Constant::of(Constant::Null);
    case Node::Date: {
        const std::optional<QDateTime> date = AccessExpressionParser::date(n.text);
        if (!date)
            throw Untranslatable(QStringLiteral("the date #%1#").arg(n.text));
        Constant c = Constant::of(Constant::Date);
        c.date = *date;
        return c;
    }
    case Node::Call:
        if (!n.parts.isEmpty())
            throw Untranslatable(QStringLiteral("the function %1 with arguments").arg(n.text));
        if (n.text == QLatin1String("NOW"))
            return Constant::of(Constant::Now);
        if (n.text == QLatin1String("DATE"))
            return Constant::of(Constant::Today);
        if (n.text == QLatin1String("GENGUID"))
            return Constant::of(Constant::NewGuid);
        throw Untranslatable(QStringLiteral("the function %1").arg(n.text));
    case Node::Negate: {
        Constant inner = fold(*n.parts[0]);
        if (inner.kind != Constant::Number)
            throw Untranslatable(QStringLiteral("a minus before something that is not a number"));
        inner.number = -inner.number;
        inner.text = inner.text.startsWith(u'-') ? inner.text.mid(1) : QLatin1Char('-') + inner.text;
        return inner;
    }
    case Node::Binary: {
        const Constant left = fold(*n.parts[0]);
        const Constant right = fold(*n.parts[1]);
        if (n.text == QLatin1String("&")) {
            const auto asText = [](const Constant &c) -> QString {
                if (c.kind == Constant::Text || c.kind == Constant::Number)
                    return c.text;
                throw Untranslatable(QStringLiteral("& joining something that is not a text or a number"));
            };
            return Constant::of(Constant::Text, asText(left) + asText(right));
        }
        if (left.kind != Constant::Number || right.kind != Constant::Number)
            throw Untranslatable(QStringLiteral("arithmetic on something that is not a number"));
        double value = 0;
        if (n.text == QLatin1String("+"))
            value = left.number + right.number;
        else if (n.text == QLatin1String("-"))
            value = left.number - right.number;
        else if (n.text == QLatin1String("*"))
            value = left.number * right.number;
        else if (n.text == QLatin1String("/") && right.number != 0)
            value = left.number / right.number;
        else
            throw Untranslatable(QStringLiteral("the operator %1").arg(n.text));
        if (!std::isfinite(value))
            throw Untranslatable(QStringLiteral("a number out of range"));
        return Constant::of(Constant::Number, numberText(value), value);
    }
    default:
        throw Untranslatable(QStringLiteral("something that is not a constant"));
    }
}

QString fitDefault(const Constant &c, const AccessExpression::Column &column, const SqlDialect &dialect)
{
    using Kind = AccessExpression::ValueKind;
    const SqlDialect::DesignWords &words = dialect.designWords();
    const auto literal = [&](const QString &sql) {
        return column.expressionDefaultsOnly ? QLatin1Char('(') + sql + QLatin1Char(')') : sql;
    };
    const auto textFits = [&](const QString &text) {
        return column.textLength <= 0 || text.size() <= column.textLength;
    };
    const QString unfit = QStringLiteral("a value that does not fit the column");
    switch (c.kind) {
    case Constant::Null: return QString();
    case Constant::Number:
        if (column.kind == Kind::Number)
            return literal(c.text);
        if (column.kind == Kind::Boolean)
            return c.number == 0 ? words.falseValue : words.trueValue;
        if (column.kind == Kind::Text && textFits(c.text))
            return literal(dialect.textLiteral(c.text));
        break;
    case Constant::Text:
        if (column.kind == Kind::Text && textFits(c.text))
            return literal(dialect.textLiteral(c.text));
        if (column.kind == Kind::Number) {
            bool ok = false;
            const double value = c.text.trimmed().toDouble(&ok);
            if (ok && std::isfinite(value))
                return literal(numberText(value));
        }
        break;
    case Constant::Boolean:
        if (column.kind == Kind::Boolean)
            return c.flag ? words.trueValue : words.falseValue;
        // Access's True is -1 where a number holds it.
        if (column.kind == Kind::Number)
            return c.flag ? QStringLiteral("-1") : QStringLiteral("0");
        break;
    case Constant::Date:
        if (column.kind == Kind::Date)
            return literal(dialect.quotedLiteral(InsertStatementWriter::ConvDate(c.date)));
        break;
    case Constant::Now:
        if (column.kind == Kind::Date && !words.now.isEmpty())
            return words.now;
        break;
    case Constant::Today:
        if (column.kind == Kind::Date && !words.today.isEmpty())
            return words.today;
        break;
    case Constant::NewGuid:
        if ((column.kind == Kind::Guid || (column.kind == Kind::Text && (column.textLength <= 0 || column.textLength >= 36)))
            && !words.newGuid.isEmpty())
            return words.newGuid;
        break;
    }
    throw Untranslatable(unfit);
}

class ConditionWriter
{
public:
    ConditionWriter(const QString &tested, const std::function<QString(const QString &)> &nameOf,
                    const SqlDialect &dialect)
        : m_tested(tested), m_nameOf(nameOf), m_dialect(dialect) {}

    QString write(const Node &n) const
    {
        switch (n.kind) {
        case Node::Number: return n.text;
        case Node::Text: return m_dialect.textLiteral(n.text);
        case Node::Boolean:
            return n.text == QLatin1String("1") ? m_dialect.designWords().trueValue : m_dialect.designWords().falseValue;
        case Node::Null: return QStringLiteral("NULL");
        case Node::Date: {
            const std::optional<QDateTime> date = AccessExpressionParser::date(n.text);
            if (!date)
                throw Untranslatable(QStringLiteral("the date #%1#").arg(n.text));
            return m_dialect.quotedLiteral(InsertStatementWriter::ConvDate(*date));
        }
        case Node::Tested:
            if (m_tested.isEmpty())
                throw Untranslatable(QStringLiteral("a comparison without its left side"));
            return m_tested;
        case Node::Column: {
            if (!n.qualifier.isEmpty())
                throw Untranslatable(QStringLiteral("a name of another object"));
            const QString name = m_nameOf ? m_nameOf(n.text) : QString();
            if (name.isEmpty())
                throw Untranslatable(QStringLiteral("'%1', which is no column of the table").arg(n.text));
            return name;
        }
        case Node::Call: {
            const SqlDialect::DesignWords &words = m_dialect.designWords();
            const bool clock = (n.text == QLatin1String("NOW") || n.text == QLatin1String("DATE")) && n.parts.isEmpty();
            if (clock && !words.clockInConditions)
                throw Untranslatable(QStringLiteral("the function %1, which the destination does not take in a CHECK")
                                             .arg(n.text));
            if (n.text == QLatin1String("NOW") && clock)
                return words.now;
            if (n.text == QLatin1String("DATE") && clock)
                return words.today;
            throw NeedsTypes(QStringLiteral("the function %1").arg(n.text));
        }
        case Node::Negate: return QStringLiteral("(-") + write(*n.parts[0]) + QLatin1Char(')');
        case Node::Not: return QStringLiteral("(NOT ") + write(*n.parts[0]) + QLatin1Char(')');
        case Node::Binary: {
            QString op = n.text;
            // What an operator means depends on its operands' types.
            if (op == QLatin1String("MOD") || op == QLatin1String("&") || op == QLatin1String("\\")
                || op == QLatin1String("^") || op == QLatin1String("+") || op == QLatin1String("-")
                || op == QLatin1String("*") || op == QLatin1String("/"))
                throw NeedsTypes(QStringLiteral("the operator %1").arg(op));
            return QLatin1Char('(') + write(*n.parts[0]) + QLatin1Char(' ') + op + QLatin1Char(' ')
                    + write(*n.parts[1]) + QLatin1Char(')');
        }
        case Node::Between:
            return QLatin1Char('(') + write(*n.parts[0]) + (n.negated ? QStringLiteral(" NOT") : QString())
                    + QStringLiteral(" BETWEEN ") + write(*n.parts[1]) + QStringLiteral(" AND ") + write(*n.parts[2])
                    + QLatin1Char(')');
        case Node::In: {
            QStringList values;
            for (qsizetype i = 1; i < n.parts.size(); ++i)
                values.append(write(*n.parts[i]));
            return QLatin1Char('(') + write(*n.parts[0]) + (n.negated ? QStringLiteral(" NOT") : QString())
                    + QStringLiteral(" IN (") + values.join(QStringLiteral(", ")) + QStringLiteral("))");
        }
        case Node::Like: {
            if (n.parts[1]->kind != Node::Text)
                throw Untranslatable(QStringLiteral("Like with a pattern that is not a text"));
            return QLatin1Char('(') + write(*n.parts[0]) + (n.negated ? QStringLiteral(" NOT") : QString())
                    + QStringLiteral(" LIKE ")
                    + m_dialect.textLiteral(AccessExpressionParser::likePattern(n.parts[1]->text)) + QLatin1Char(')');
        }
        case Node::IsNull:
            return QLatin1Char('(') + write(*n.parts[0])
                    + (n.negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)"));
        case Node::Star: case Node::Subquery: case Node::Exists:
            break;
        }
        throw Untranslatable(QStringLiteral("an expression of an unknown kind"));
    }

private:
    QString m_tested;
    const std::function<QString(const QString &)> &m_nameOf;
    const SqlDialect &m_dialect;
};

} // namespace

AccessExpression::ValueKind AccessExpression::kindOf(int adoType)
{
    switch (adoType) {
    case Ado::adSmallInt: case Ado::adInteger: case Ado::adSingle: case Ado::adDouble: case Ado::adCurrency:
    case Ado::adDecimal: case Ado::adNumeric: case Ado::adTinyInt: case Ado::adUnsignedTinyInt:
    case Ado::adUnsignedSmallInt: case Ado::adUnsignedInt: case Ado::adBigInt: case Ado::adUnsignedBigInt:
        return ValueKind::Number;
    case Ado::adBoolean:
        return ValueKind::Boolean;
    case Ado::adBSTR: case Ado::adChar: case Ado::adWChar: case Ado::adVarChar: case Ado::adVarWChar:
    case Ado::adLongVarChar: case Ado::adLongVarWChar:
        return ValueKind::Text;
    case Ado::adDate: case Ado::adDBDate: case Ado::adDBTimeStamp:
        return ValueKind::Date;
    case Ado::adGUID:
        return ValueKind::Guid;
    default:
        return ValueKind::Other;
    }
}

std::optional<QString> AccessExpression::defaultValue(const QString &expression, const Column &column,
                                                      const SqlDialect &dialect, QString *why)
{
    QString source = expression.trimmed();
    // Access lets a default start with "=", as every expression may.
    if (source.startsWith(u'='))
        source = source.mid(1);
    try {
        return fitDefault(fold(*AccessExpressionParser::parse(source, false)), column, dialect);
    } catch (const Untranslatable &error) {
        if (why)
            *why = QString::fromStdString(error.what());
        return std::nullopt;
    }
}

std::optional<QString> AccessExpression::condition(const QString &rule, const QString &testedColumn,
                                                   const std::function<QString(const QString &)> &nameOf,
                                                   const SqlDialect &dialect, QString *why,
                                                   const std::function<AccessQueryExpression::Type(const QString &)> &typeOf,
                                                   AccessQueryExpression::Type testedType)
{
    try {
        const NodePtr tree = AccessExpressionParser::parse(rule, !testedColumn.isEmpty());
        // A column's rule that is a bare value ("5") means "equals 5".
        if (!testedColumn.isEmpty()
            && (tree->kind == Node::Number || tree->kind == Node::Text || tree->kind == Node::Date))
            return ConditionWriter(testedColumn, nameOf, dialect)
                    .write(*Node::make(Node::Binary, QStringLiteral("="), {Node::make(Node::Tested), tree}));
        return ConditionWriter(testedColumn, nameOf, dialect).write(*tree);
    } catch (const NeedsTypes &) {
        AccessQueryExpression::Columns columns;
        columns.sqlOf = [&](const QString &qualifier, const QString &column) {
            return qualifier.isEmpty() && nameOf ? nameOf(column) : QString();
        };
        columns.typeOf = [&](const QString &, const QString &column) {
            return typeOf ? typeOf(column) : AccessQueryExpression::Type::Unknown;
        };
        columns.testedSql = testedColumn;
        columns.testedType = testedType;
        columns.forCheck = true;
        return AccessQueryExpression::condition(rule, columns, dialect, why);
    } catch (const Untranslatable &error) {
        if (why)
            *why = QString::fromStdString(error.what());
        return std::nullopt;
    }
}
