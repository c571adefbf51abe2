#include "engine/accesssql/AccessPlainExpression.h"

#include "engine/accesssql/AccessExpressionParser.h"
#include "engine/dialect/SqlDialect.h"

#include <QSet>
#include <QStringList>

namespace {

using Node = AccessExpressionNode;

bool isAggregate(const QString &function)
{
    static const QSet<QString> names = {QStringLiteral("SUM"), QStringLiteral("COUNT"), QStringLiteral("AVG"),
                                        QStringLiteral("MIN"), QStringLiteral("MAX")};
    return names.contains(function);
}

bool isLogical(const Node &n)
{
    return n.kind == Node::Binary && (n.text == QLatin1String("AND") || n.text == QLatin1String("OR"));
}

// How tightly a node binds, loosest first; a node that binds less tightly
// than its place asks goes in parentheses, whatever the source wrote.
int binding(const Node &n)
{
    if (n.parentheses > 0)
        return 9;
    switch (n.kind) {
    case Node::Binary:
        if (n.text == QLatin1String("OR"))
            return 1;
        if (n.text == QLatin1String("AND"))
            return 2;
        return 4;
    case Node::Not: return 3;
    case Node::Between: case Node::In: case Node::Like: case Node::IsNull: return 4;
    default: return 9;
    }
}

class Writer
{
public:
    Writer(const AccessQueryExpression::Columns &columns, const SqlDialect &dialect) : m_columns(columns), m_dialect(dialect) {}

    QString write(const Node &n) const
    {
        QString sql = bare(n);
        for (int i = 0; i < n.parentheses; ++i)
            sql = u'(' + sql + u')';
        return sql;
    }

private:
    // An operand, in parentheses where it binds less tightly than tightest.
    QString operand(const Node &n, int tightest) const
    {
        const QString sql = write(n);
        return binding(n) < tightest ? u'(' + sql + u')' : sql;
    }

    QString negation(const Node &n) const { return n.negated ? QStringLiteral(" NOT") : QString(); }

    QString bare(const Node &n) const
    {
        const SqlDialect::DesignWords &words = m_dialect.designWords();
        switch (n.kind) {
        case Node::Number: return n.text;
        case Node::Text: return m_dialect.textLiteral(n.text);
        case Node::Date: {
            const std::optional<QDateTime> date = AccessExpressionParser::date(n.text);
            if (!date)
                throw Untranslatable(QStringLiteral("the date #%1#").arg(n.text));
            return m_dialect.textLiteral(date->toString(date->time() == QTime(0, 0) ? QStringLiteral("yyyy-MM-dd")
                                                                                    : QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        }
        case Node::Boolean: return n.text == QLatin1String("1") ? words.trueValue : words.falseValue;
        case Node::Null: return QStringLiteral("NULL");
        case Node::Column: {
            const QString sql = m_columns.sqlOf ? m_columns.sqlOf(n.qualifier, n.text) : QString();
            if (sql.isEmpty())
                throw Untranslatable(QStringLiteral("'%1', which is no column of what it reads")
                                             .arg(n.qualifier.isEmpty() ? n.text : n.qualifier + u'.' + n.text));
            return sql;
        }
        case Node::Star:
            if (!n.qualifier.isEmpty())
                throw Untranslatable(QStringLiteral("%1.* where a value should stand").arg(n.qualifier));
            return QStringLiteral("*");
        case Node::Call: {
            if (!isAggregate(n.text))
                throw Untranslatable(QStringLiteral("the function %1").arg(n.text));
            QStringList arguments;
            for (const auto &part : n.parts)
                arguments.append(write(*part));
            return n.text + u'(' + arguments.join(QStringLiteral(", ")) + u')';
        }
        case Node::Not: return QStringLiteral("NOT ") + operand(*n.parts[0], 9);
        case Node::Binary: {
            if (isLogical(n)) {
                const int own = binding(n);
                return operand(*n.parts[0], own) + u' ' + n.text + u' ' + operand(*n.parts[1], own + 1);
            }
            static const QSet<QString> comparisons = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                                      QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
            if (!comparisons.contains(n.text))
                throw Untranslatable(QStringLiteral("the operator %1").arg(n.text));
            return operand(*n.parts[0], 5) + u' ' + n.text + u' ' + operand(*n.parts[1], 5);
        }
        case Node::Between:
            return operand(*n.parts[0], 5) + negation(n) + QStringLiteral(" BETWEEN ") + operand(*n.parts[1], 5)
                    + QStringLiteral(" AND ") + operand(*n.parts[2], 5);
        case Node::In: {
            QStringList values;
            if (n.query)
                values.append(subquery(n));
            for (qsizetype i = 1; i < n.parts.size(); ++i)
                values.append(write(*n.parts[i]));
            return operand(*n.parts[0], 5) + negation(n) + QStringLiteral(" IN (") + values.join(QStringLiteral(", ")) + u')';
        }
        case Node::Like:
            if (n.parts[1]->kind != Node::Text)
                throw Untranslatable(QStringLiteral("Like with a pattern that is not a text"));
            return operand(*n.parts[0], 5) + negation(n) + QStringLiteral(" LIKE ")
                    + m_dialect.textLiteral(AccessExpressionParser::likePattern(n.parts[1]->text));
        case Node::IsNull:
            return operand(*n.parts[0], 5) + (n.negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
        case Node::Exists: return QStringLiteral("EXISTS (") + subquery(n) + u')';
        case Node::Subquery: return subquery(n);
        case Node::Tested: case Node::Negate: break;
        }
        throw Untranslatable(QStringLiteral("an expression that needs its types"));
    }

    QString subquery(const Node &n) const
    {
        if (!m_columns.subquerySql)
            throw Untranslatable(QStringLiteral("a subquery inside an expression"));
        return m_columns.subquerySql(*n.query);
    }

    const AccessQueryExpression::Columns &m_columns;
    const SqlDialect &m_dialect;
};

} // namespace

bool AccessPlainExpression::needsTypes(const AccessExpressionNode &node)
{
    switch (node.kind) {
    case Node::Negate: case Node::Tested: return true;
    case Node::Call:
        if (!isAggregate(node.text))
            return true;
        break;
    case Node::Binary:
        if (!isLogical(node)
            && !QStringList{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"), QStringLiteral(">"),
                            QStringLiteral("<="), QStringLiteral(">=")}
                        .contains(node.text))
            return true;
        break;
    default: break;
    }
    for (const auto &part : node.parts)
        if (needsTypes(*part))
            return true;
    return false;
}

QString AccessPlainExpression::write(const AccessExpressionNode &node, const AccessQueryExpression::Columns &columns,
                                     const SqlDialect &dialect)
{
    return Writer(columns, dialect).write(node);
}
