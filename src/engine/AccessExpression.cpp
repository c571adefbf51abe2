// A small recursive-descent parser over Access's expression syntax, into a
// tree that is either folded to a constant (defaults) or written as SQL
// (conditions). Every binary operation is written in parentheses, so the
// destination's precedence rules cannot change what a condition means.
#include "engine/AccessExpression.h"

#include "connectivity/access/AdoConstants.h"
#include "engine/InsertStatementWriter.h"
#include "engine/SqlDialect.h"

#include <QDateTime>
#include <QList>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

struct Untranslatable : std::runtime_error
{
    using std::runtime_error::runtime_error;
    explicit Untranslatable(const QString &why) : std::runtime_error(why.toStdString()) {}
};

enum class TokenKind { End, Number, Text, Date, Name, Word, Operator };

struct Token
{
    TokenKind kind = TokenKind::End;
    QString text;   // the number, the text's value, the date's inside, the name, the word (upper case), the operator
};

QList<Token> tokenize(const QString &source)
{
    QList<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = source.size();
    while (i < n) {
        const QChar c = source[i];
        if (c.isSpace()) {
            ++i;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && source[i + 1].isDigit())) {
            const qsizetype start = i;
            while (i < n && (source[i].isDigit() || source[i] == u'.'))
                ++i;
            if (i < n && (source[i] == u'e' || source[i] == u'E')) {
                qsizetype j = i + 1;
                if (j < n && (source[j] == u'+' || source[j] == u'-'))
                    ++j;
                if (j < n && source[j].isDigit()) {
                    i = j;
                    while (i < n && source[i].isDigit())
                        ++i;
                }
            }
            tokens.append({TokenKind::Number, source.mid(start, i - start)});
        } else if (c == u'"' || c == u'\'') {
            QString value;
            ++i;
            for (;;) {
                if (i >= n)
                    throw Untranslatable(QStringLiteral("a text that is not closed"));
                if (source[i] == c) {
                    if (i + 1 < n && source[i + 1] == c) {
                        value += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += source[i++];
            }
            tokens.append({TokenKind::Text, value});
        } else if (c == u'#') {
            const qsizetype end = source.indexOf(u'#', i + 1);
            if (end < 0)
                throw Untranslatable(QStringLiteral("a date that is not closed"));
            tokens.append({TokenKind::Date, source.mid(i + 1, end - i - 1).trimmed()});
            i = end + 1;
        } else if (c == u'[') {
            const qsizetype end = source.indexOf(u']', i + 1);
            if (end < 0)
                throw Untranslatable(QStringLiteral("a name that is not closed"));
            tokens.append({TokenKind::Name, source.mid(i + 1, end - i - 1)});
            i = end + 1;
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = i;
            while (i < n && (source[i].isLetterOrNumber() || source[i] == u'_'))
                ++i;
            tokens.append({TokenKind::Word, source.mid(start, i - start)});
        } else {
            static const QString twoCharacter[] = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>")};
            QString op(c);
            for (const QString &two : twoCharacter) {
                if (source.mid(i, 2) == two)
                    op = two;
            }
            if (!QStringLiteral("<>=+-*/\\&(),^").contains(op.front()))
                throw Untranslatable(QStringLiteral("the character '%1'").arg(op));
            tokens.append({TokenKind::Operator, op});
            i += op.size();
        }
    }
    tokens.append({TokenKind::End, QString()});
    return tokens;
}

struct Node
{
    enum Kind { Number, Text, Date, Boolean, Null, Column, Tested, Call, Negate, Not, Binary, Between, In, Like, IsNull };
    Kind kind;
    QString text;                       // number, text, date, column, function (upper case), operator
    bool negated = false;               // NOT BETWEEN, NOT IN, NOT LIKE, IS NOT NULL
    QList<std::shared_ptr<Node>> parts; // operands in order
};
using NodePtr = std::shared_ptr<Node>;

NodePtr node(Node::Kind kind, QString text = QString(), QList<NodePtr> parts = {})
{
    auto n = std::make_shared<Node>();
    n->kind = kind;
    n->text = std::move(text);
    n->parts = std::move(parts);
    return n;
}

class Parser
{
public:
    Parser(const QString &source, bool testsColumn) : m_tokens(tokenize(source)), m_testsColumn(testsColumn) {}

    NodePtr parseWhole()
    {
        NodePtr result = orExpression();
        if (peek().kind != TokenKind::End)
            throw Untranslatable(QStringLiteral("'%1' where the expression should end").arg(peek().text));
        return result;
    }

private:
    const Token &peek(int ahead = 0) const { return m_tokens[std::min<qsizetype>(m_next + ahead, m_tokens.size() - 1)]; }
    Token take() { return m_tokens[std::min<qsizetype>(m_next++, m_tokens.size() - 1)]; }
    bool isWord(const char *word, int ahead = 0) const
    {
        return peek(ahead).kind == TokenKind::Word && peek(ahead).text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isOperator(const char *op) const { return peek().kind == TokenKind::Operator && peek().text == QLatin1String(op); }
    void expectOperator(const char *op)
    {
        if (!isOperator(op))
            throw Untranslatable(QStringLiteral("'%1' expected").arg(QLatin1String(op)));
        take();
    }

    NodePtr orExpression()
    {
        NodePtr left = andExpression();
        while (isWord("OR")) {
            take();
            left = node(Node::Binary, QStringLiteral("OR"), {left, andExpression()});
        }
        return left;
    }

    NodePtr andExpression()
    {
        NodePtr left = notExpression();
        while (isWord("AND")) {
            take();
            left = node(Node::Binary, QStringLiteral("AND"), {left, notExpression()});
        }
        return left;
    }

    NodePtr notExpression()
    {
        if (isWord("NOT") && !(isWord("BETWEEN", 1) || isWord("IN", 1) || isWord("LIKE", 1))) {
            take();
            return node(Node::Not, QString(), {notExpression()});
        }
        return comparison();
    }

    bool atComparison() const
    {
        if (peek().kind == TokenKind::Operator)
            return QStringList{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"), QStringLiteral(">"),
                               QStringLiteral("<="), QStringLiteral(">=")}
                    .contains(peek().text);
        return isWord("BETWEEN") || isWord("IN") || isWord("LIKE") || isWord("IS")
                || (isWord("NOT") && (isWord("BETWEEN", 1) || isWord("IN", 1) || isWord("LIKE", 1)));
    }

    NodePtr comparison()
    {
        NodePtr left;
        if (atComparison()) {
            if (!m_testsColumn)
                throw Untranslatable(QStringLiteral("a comparison without its left side"));
            left = node(Node::Tested);
        } else {
            left = additive();
        }
        if (!atComparison())
            return left;
        if (peek().kind == TokenKind::Operator) {
            const QString op = take().text;
            return node(Node::Binary, op, {left, additive()});
        }
        bool negated = false;
        if (isWord("NOT")) {
            take();
            negated = true;
        }
        if (isWord("IS")) {
            take();
            if (isWord("NOT")) {
                take();
                negated = true;
            }
            if (!isWord("NULL"))
                throw Untranslatable(QStringLiteral("Is without Null"));
            take();
            NodePtr result = node(Node::IsNull, QString(), {left});
            result->negated = negated;
            return result;
        }
        NodePtr result;
        if (isWord("BETWEEN")) {
            take();
            NodePtr low = additive();
            if (!isWord("AND"))
                throw Untranslatable(QStringLiteral("Between without And"));
            take();
            result = node(Node::Between, QString(), {left, low, additive()});
        } else if (isWord("IN")) {
            take();
            expectOperator("(");
            QList<NodePtr> parts{left};
            for (;;) {
                parts.append(additive());
                if (isOperator(",")) {
                    take();
                    continue;
                }
                break;
            }
            expectOperator(")");
            result = node(Node::In, QString(), parts);
        } else {
            take();   // LIKE
            result = node(Node::Like, QString(), {left, additive()});
        }
        result->negated = negated;
        return result;
    }

    NodePtr additive()
    {
        NodePtr left = term();
        while (isOperator("+") || isOperator("-") || isOperator("&")) {
            const QString op = take().text;
            left = node(Node::Binary, op, {left, term()});
        }
        return left;
    }

    NodePtr term()
    {
        NodePtr left = unary();
        while (isOperator("*") || isOperator("/") || isOperator("\\") || isOperator("^") || isWord("MOD")) {
            QString op = take().text.toUpper();
            left = node(Node::Binary, op, {left, unary()});
        }
        return left;
    }

    NodePtr unary()
    {
        if (isOperator("-")) {
            take();
            return node(Node::Negate, QString(), {unary()});
        }
        if (isOperator("+")) {
            take();
            return unary();
        }
        return primary();
    }

    NodePtr primary()
    {
        const Token token = take();
        switch (token.kind) {
        case TokenKind::Number: return node(Node::Number, token.text);
        case TokenKind::Text: return node(Node::Text, token.text);
        case TokenKind::Date: return node(Node::Date, token.text);
        case TokenKind::Name:
            if (isOperator("!") || peek().text == QLatin1String("."))
                throw Untranslatable(QStringLiteral("a name of another object"));
            return node(Node::Column, token.text);
        case TokenKind::Operator:
            if (token.text == QLatin1String("(")) {
                NodePtr inner = orExpression();
                expectOperator(")");
                return inner;
            }
            throw Untranslatable(QStringLiteral("'%1' where a value should stand").arg(token.text));
        case TokenKind::Word: {
            const QString word = token.text.toUpper();
            if (word == QLatin1String("TRUE") || word == QLatin1String("YES") || word == QLatin1String("ON"))
                return node(Node::Boolean, QStringLiteral("1"));
            if (word == QLatin1String("FALSE") || word == QLatin1String("NO") || word == QLatin1String("OFF"))
                return node(Node::Boolean, QStringLiteral("0"));
            if (word == QLatin1String("NULL"))
                return node(Node::Null);
            if (isOperator("(")) {
                take();
                QList<NodePtr> arguments;
                if (!isOperator(")")) {
                    for (;;) {
                        arguments.append(orExpression());
                        if (!isOperator(","))
                            break;
                        take();
                    }
                }
                expectOperator(")");
                return node(Node::Call, word, arguments);
            }
            // Access takes Date and Now without parentheses too.
            if (word == QLatin1String("DATE") || word == QLatin1String("NOW") || word == QLatin1String("TIME"))
                return node(Node::Call, word);
            return node(Node::Column, token.text);
        }
        case TokenKind::End: break;
        }
        throw Untranslatable(QStringLiteral("the expression ends too early"));
    }

    QList<Token> m_tokens;
    qsizetype m_next = 0;
    bool m_testsColumn;
};

// A date as Access writes it between #: month/day/year as the US writes
// dates, or year-month-day, each with an optional time of day.
std::optional<QDateTime> accessDate(const QString &text)
{
    static const char *const dateFormats[] = {"M/d/yyyy", "M/d/yy", "yyyy-M-d", "yyyy/M/d", "d-MMM-yyyy"};
    static const char *const timeFormats[] = {"", " H:mm:ss", " H:mm", " h:mm:ss AP", " h:mm AP", " h:mm:ssAP", " h:mmAP"};
    for (const char *dateFormat : dateFormats) {
        for (const char *timeFormat : timeFormats) {
            const QString format = QLatin1String(dateFormat) + QLatin1String(timeFormat);
            const QDateTime value = QDateTime::fromString(text, format);
            if (value.isValid())
                return value;
        }
    }
    const QTime timeOnly = QTime::fromString(text, QStringLiteral("H:mm:ss"));
    if (timeOnly.isValid())
        return QDateTime(QDate(1899, 12, 30), timeOnly);
    return std::nullopt;
}

// A constant, folded from a default's tree.
struct Constant
{
    enum Kind { Number, Text, Boolean, Date, Now, Today, NewGuid, Null } kind;
    QString text;      // number or text
    double number = 0;
    bool flag = false;
    QDateTime date;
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
        return {Constant::Number, n.text, value};
    }
    case Node::Text: return {Constant::Text, n.text};
    case Node::Boolean: return {Constant::Boolean, QString(), 0, n.text == QLatin1String("1")};
    case Node::Null: return {Constant::Null};
    case Node::Date: {
        const std::optional<QDateTime> date = accessDate(n.text);
        if (!date)
            throw Untranslatable(QStringLiteral("the date #%1#").arg(n.text));
        Constant c{Constant::Date};
        c.date = *date;
        return c;
    }
    case Node::Call:
        if (!n.parts.isEmpty())
            throw Untranslatable(QStringLiteral("the function %1 with arguments").arg(n.text));
        if (n.text == QLatin1String("NOW"))
            return {Constant::Now};
        if (n.text == QLatin1String("DATE"))
            return {Constant::Today};
        if (n.text == QLatin1String("GENGUID"))
            return {Constant::NewGuid};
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
            return {Constant::Text, asText(left) + asText(right)};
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
        return {Constant::Number, numberText(value), value};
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
            const std::optional<QDateTime> date = accessDate(n.text);
            if (!date)
                throw Untranslatable(QStringLiteral("the date #%1#").arg(n.text));
            return m_dialect.quotedLiteral(InsertStatementWriter::ConvDate(*date));
        }
        case Node::Tested:
            if (m_tested.isEmpty())
                throw Untranslatable(QStringLiteral("a comparison without its left side"));
            return m_tested;
        case Node::Column: {
            const QString name = m_nameOf ? m_nameOf(n.text) : QString();
            if (name.isEmpty())
                throw Untranslatable(QStringLiteral("'%1', which is no column of the table").arg(n.text));
            return name;
        }
        case Node::Call: {
            const SqlDialect::DesignWords &words = m_dialect.designWords();
            if (n.text == QLatin1String("LEN") && n.parts.size() == 1)
                return words.length + QLatin1Char('(') + write(*n.parts[0]) + QLatin1Char(')');
            const bool clock = (n.text == QLatin1String("NOW") || n.text == QLatin1String("DATE")) && n.parts.isEmpty();
            if (clock && !words.clockInConditions)
                throw Untranslatable(QStringLiteral("the function %1, which the destination does not take in a CHECK")
                                             .arg(n.text));
            if (n.text == QLatin1String("NOW") && clock)
                return words.now;
            if (n.text == QLatin1String("DATE") && clock)
                return words.today;
            throw Untranslatable(QStringLiteral("the function %1").arg(n.text));
        }
        case Node::Negate: return QStringLiteral("(-") + write(*n.parts[0]) + QLatin1Char(')');
        case Node::Not: return QStringLiteral("(NOT ") + write(*n.parts[0]) + QLatin1Char(')');
        case Node::Binary: {
            QString op = n.text;
            if (op == QLatin1String("MOD"))
                op = QStringLiteral("%");
            if (op == QLatin1String("&") || op == QLatin1String("\\") || op == QLatin1String("^"))
                throw Untranslatable(QStringLiteral("the operator %1").arg(op));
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
                    + QStringLiteral(" LIKE ") + m_dialect.textLiteral(likePattern(n.parts[1]->text))
                    + QLatin1Char(')');
        }
        case Node::IsNull:
            return QLatin1Char('(') + write(*n.parts[0])
                    + (n.negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)"));
        }
        throw Untranslatable(QStringLiteral("an expression of an unknown kind"));
    }

private:
    // Access's * and ? are SQL's % and _. A pattern with characters that are
    // wildcards on one side only ([ ] # % _) is not translated.
    static QString likePattern(const QString &pattern)
    {
        QString result;
        for (QChar c : pattern) {
            if (c == u'*')
                result += u'%';
            else if (c == u'?')
                result += u'_';
            else if (c == u'[' || c == u']' || c == u'#' || c == u'%' || c == u'_' || c == u'\\')
                throw Untranslatable(QStringLiteral("the Like pattern \"%1\"").arg(pattern));
            else
                result += c;
        }
        return result;
    }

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
        return fitDefault(fold(*Parser(source, false).parseWhole()), column, dialect);
    } catch (const Untranslatable &error) {
        if (why)
            *why = QString::fromStdString(error.what());
        return std::nullopt;
    }
}

std::optional<QString> AccessExpression::condition(const QString &rule, const QString &testedColumn,
                                                   const std::function<QString(const QString &)> &nameOf,
                                                   const SqlDialect &dialect, QString *why)
{
    try {
        const NodePtr tree = Parser(rule, !testedColumn.isEmpty()).parseWhole();
        // A column's rule that is a bare value ("5") means "equals 5".
        if (!testedColumn.isEmpty()
            && (tree->kind == Node::Number || tree->kind == Node::Text || tree->kind == Node::Date))
            return ConditionWriter(testedColumn, nameOf, dialect)
                    .write(*node(Node::Binary, QStringLiteral("="), {node(Node::Tested), tree}));
        return ConditionWriter(testedColumn, nameOf, dialect).write(*tree);
    } catch (const Untranslatable &error) {
        if (why)
            *why = QString::fromStdString(error.what());
        return std::nullopt;
    }
}
