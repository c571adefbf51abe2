// A recursive-descent parser over Access's expression syntax. Precedence,
// loosest first: Or, And, Not, comparisons (=, <>, <, >, <=, >=, Between, In,
// Like, Is Null), + - &, * / \ Mod ^, unary minus.
#include "engine/accesssql/AccessExpressionParser.h"

#include <QStringList>

namespace {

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
            if (op == QLatin1String("!"))
                throw Untranslatable(QStringLiteral("a reference to a form or report (!)"));
            if (!QStringLiteral("<>=+-*/\\&(),^.").contains(op.front()))
                throw Untranslatable(QStringLiteral("the character '%1'").arg(op));
            tokens.append({TokenKind::Operator, op});
            i += op.size();
        }
    }
    tokens.append({TokenKind::End, QString()});
    return tokens;
}

using Node = AccessExpressionNode;
using NodePtr = AccessExpressionNodePtr;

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
            left = Node::make(Node::Binary, QStringLiteral("OR"), {left, andExpression()});
        }
        return left;
    }

    NodePtr andExpression()
    {
        NodePtr left = notExpression();
        while (isWord("AND")) {
            take();
            left = Node::make(Node::Binary, QStringLiteral("AND"), {left, notExpression()});
        }
        return left;
    }

    NodePtr notExpression()
    {
        if (isWord("NOT") && !(isWord("BETWEEN", 1) || isWord("IN", 1) || isWord("LIKE", 1))) {
            take();
            return Node::make(Node::Not, QString(), {notExpression()});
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
            left = Node::make(Node::Tested);
        } else {
            left = additive();
        }
        if (!atComparison())
            return left;
        if (peek().kind == TokenKind::Operator) {
            const QString op = take().text;
            return Node::make(Node::Binary, op, {left, additive()});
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
            NodePtr result = Node::make(Node::IsNull, QString(), {left});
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
            result = Node::make(Node::Between, QString(), {left, low, additive()});
        } else if (isWord("IN")) {
            take();
            expectOperator("(");
            refuseSubquery();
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
            result = Node::make(Node::In, QString(), parts);
        } else {
            take();   // LIKE
            result = Node::make(Node::Like, QString(), {left, additive()});
        }
        result->negated = negated;
        return result;
    }

    NodePtr additive()
    {
        NodePtr left = term();
        while (isOperator("+") || isOperator("-") || isOperator("&")) {
            const QString op = take().text;
            left = Node::make(Node::Binary, op, {left, term()});
        }
        return left;
    }

    NodePtr term()
    {
        NodePtr left = unary();
        while (isOperator("*") || isOperator("/") || isOperator("\\") || isOperator("^") || isWord("MOD")) {
            QString op = take().text.toUpper();
            left = Node::make(Node::Binary, op, {left, unary()});
        }
        return left;
    }

    NodePtr unary()
    {
        if (isOperator("-")) {
            take();
            return Node::make(Node::Negate, QString(), {unary()});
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
        case TokenKind::Number: return Node::make(Node::Number, token.text);
        case TokenKind::Text: return Node::make(Node::Text, token.text);
        case TokenKind::Date: return Node::make(Node::Date, token.text);
        case TokenKind::Name:
            return column(token.text);
        case TokenKind::Operator:
            if (token.text == QLatin1String("(")) {
                refuseSubquery();
                NodePtr inner = orExpression();
                expectOperator(")");
                return inner;
            }
            throw Untranslatable(QStringLiteral("'%1' where a value should stand").arg(token.text));
        case TokenKind::Word: {
            const QString word = token.text.toUpper();
            if (word == QLatin1String("TRUE") || word == QLatin1String("YES") || word == QLatin1String("ON"))
                return Node::make(Node::Boolean, QStringLiteral("1"));
            if (word == QLatin1String("FALSE") || word == QLatin1String("NO") || word == QLatin1String("OFF"))
                return Node::make(Node::Boolean, QStringLiteral("0"));
            if (word == QLatin1String("NULL"))
                return Node::make(Node::Null);
            if (isOperator("(")) {
                take();
                refuseSubquery();
                QList<NodePtr> arguments;
                if (isOperator("*") && peek(1).kind == TokenKind::Operator && peek(1).text == QLatin1String(")")) {
                    take();
                    arguments.append(Node::make(Node::Star));
                } else if (!isOperator(")")) {
                    for (;;) {
                        arguments.append(orExpression());
                        if (!isOperator(","))
                            break;
                        take();
                    }
                }
                expectOperator(")");
                return Node::make(Node::Call, word, arguments);
            }
            // Access takes Date and Now without parentheses too.
            if (word == QLatin1String("DATE") || word == QLatin1String("NOW") || word == QLatin1String("TIME"))
                return Node::make(Node::Call, word);
            return column(token.text);
        }
        case TokenKind::End: break;
        }
        throw Untranslatable(QStringLiteral("the expression ends too early"));
    }

    void refuseSubquery() const
    {
        if (isWord("SELECT"))
            throw Untranslatable(QStringLiteral("a subquery inside an expression"));
    }

    // A column, or "table.column" when a "." follows the first name.
    NodePtr column(const QString &first)
    {
        if (!isOperator("."))
            return Node::make(Node::Column, first);
        take();
        const Token second = take();
        if (second.kind != TokenKind::Name && second.kind != TokenKind::Word)
            throw Untranslatable(QStringLiteral("'%1.' without a column").arg(first));
        if (isOperator("."))
            throw Untranslatable(QStringLiteral("a name of another object"));
        NodePtr result = Node::make(Node::Column, second.text);
        result->qualifier = first;
        return result;
    }

    QList<Token> m_tokens;
    qsizetype m_next = 0;
    bool m_testsColumn;
};

} // namespace

AccessExpressionNodePtr AccessExpressionParser::parse(const QString &source, bool testsColumn)
{
    return Parser(source, testsColumn).parseWhole();
}

std::optional<QDateTime> AccessExpressionParser::date(const QString &text)
{
    static const char *const dateFormats[] = {"M/d/yyyy", "M/d/yy", "yyyy-M-d", "yyyy/M/d", "d-MMM-yyyy"};
    static const char *const timeFormats[] = {"", " H:mm:ss", " H:mm", " h:mm:ss AP", " h:mm AP", " h:mm:ssAP", " h:mmAP"};
    for (const char *dateFormat : dateFormats) {
        for (const char *timeFormat : timeFormats) {
            const QString format = QLatin1String(dateFormat) + QLatin1String(timeFormat);
            const QDateTime value = QDateTime::fromString(text, format);
            // Access reads a two-digit year from 00 to 29 as 2000 to 2029.
            if (value.isValid() && dateFormat == dateFormats[1] && value.date().year() < 1930)
                return value.addYears(100);
            if (value.isValid())
                return value;
        }
    }
    const QTime timeOnly = QTime::fromString(text, QStringLiteral("H:mm:ss"));
    if (timeOnly.isValid())
        return QDateTime(QDate(1899, 12, 30), timeOnly);
    return std::nullopt;
}

QString AccessExpressionParser::likePattern(const QString &pattern)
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
