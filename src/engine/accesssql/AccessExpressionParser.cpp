// A recursive-descent parser over the lexer's pieces. Precedence,
// loosest first: Or, And, Not, comparisons (=, <>, <, >, <=, >=, Between, In,
// Like, Is Null), + - &, * / \ Mod ^, unary minus.
#include "engine/accesssql/AccessExpressionParser.h"

#include <QStringList>

namespace {

using Piece = AccessSqlScanner::Piece;
using Node = AccessExpressionNode;
using NodePtr = AccessExpressionNodePtr;

// The words that start or end a clause of a statement, which no column
// unbracketed is called.
bool isClauseWord(const Piece &piece)
{
    static const char *const words[] = {"SELECT", "FROM", "WHERE", "GROUP", "HAVING", "ORDER", "BY", "UNION", "AS",
                                        "JOIN", "INNER", "LEFT", "RIGHT", "OUTER", "INTO", "ASC", "DESC", "DISTINCT",
                                        "DISTINCTROW", "TOP"};
    for (const char *word : words)
        if (piece.isWord(word) && !(piece.isWord("LEFT") || piece.isWord("RIGHT")))
            return true;
    return false;
}

class Parser
{
public:
    Parser(const QList<Piece> &pieces, qsizetype &at, bool testsColumn,
           const AccessExpressionParser::SubqueryReader &subquery)
        : m_pieces(pieces), m_next(at), m_testsColumn(testsColumn), m_subquery(subquery) {}

    NodePtr expression() { return orExpression(); }

private:
    bool atEnd(int ahead = 0) const { return m_next + ahead >= m_pieces.size(); }
    const Piece &peek(int ahead = 0) const
    {
        static const Piece end{Piece::Symbol, QString()};
        return atEnd(ahead) ? end : m_pieces[m_next + ahead];
    }
    Piece take()
    {
        const Piece piece = peek();
        if (!atEnd())
            ++m_next;
        return piece;
    }
    bool isWord(const char *word, int ahead = 0) const { return peek(ahead).isWord(word); }
    bool isOperator(const char *op, int ahead = 0) const { return !atEnd(ahead) && peek(ahead).isSymbol(op); }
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
        if (!atEnd() && peek().kind == Piece::Symbol)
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
        if (peek().kind == Piece::Symbol) {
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
            if (isWord("SELECT")) {
                result = Node::make(Node::In, QString(), {left});
                result->query = subquery();
            } else {
                QList<NodePtr> parts{left};
                for (;;) {
                    parts.append(additive());
                    if (isOperator(",")) {
                        take();
                        continue;
                    }
                    break;
                }
                result = Node::make(Node::In, QString(), parts);
            }
            expectOperator(")");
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
        if (atEnd())
            throw Untranslatable(QStringLiteral("the expression ends too early"));
        const Piece token = take();
        switch (token.kind) {
        case Piece::Number: return Node::make(Node::Number, token.text);
        case Piece::Text: return Node::make(Node::Text, token.text);
        case Piece::Date: return Node::make(Node::Date, token.text);
        case Piece::Symbol:
            if (token.text == QLatin1String("(")) {
                NodePtr inner;
                if (isWord("SELECT")) {
                    inner = Node::make(Node::Subquery);
                    inner->query = subquery();
                } else {
                    inner = orExpression();
                }
                expectOperator(")");
                ++inner->parentheses;
                return inner;
            }
            throw Untranslatable(QStringLiteral("'%1' where a value should stand").arg(token.text));
        case Piece::Word: break;
        }
        if (token.bracketed)
            return column(token);
        const QString word = token.text.toUpper();
        const auto spelled = [&](NodePtr node) {
            node->spelling = token.text;
            return node;
        };
        if (word == QLatin1String("TRUE") || word == QLatin1String("YES") || word == QLatin1String("ON"))
            return spelled(Node::make(Node::Boolean, QStringLiteral("1")));
        if (word == QLatin1String("FALSE") || word == QLatin1String("NO") || word == QLatin1String("OFF"))
            return spelled(Node::make(Node::Boolean, QStringLiteral("0")));
        if (word == QLatin1String("NULL"))
            return spelled(Node::make(Node::Null));
        if (isClauseWord(token))
            throw Untranslatable(QStringLiteral("'%1' where a value should stand").arg(token.text));
        if (isOperator("(")) {
            take();
            if (word == QLatin1String("EXISTS") && isWord("SELECT")) {
                NodePtr exists = Node::make(Node::Exists);
                exists->query = subquery();
                expectOperator(")");
                return exists;
            }
            if (isWord("SELECT"))
                throw Untranslatable(QStringLiteral("a subquery inside an expression"));
            QList<NodePtr> arguments;
            if (isOperator("*") && isOperator(")", 1)) {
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
            return spelled(Node::make(Node::Call, word, arguments));
        }
        // Access takes Date and Now without parentheses too.
        if (word == QLatin1String("DATE") || word == QLatin1String("NOW") || word == QLatin1String("TIME"))
            return spelled(Node::make(Node::Call, word));
        return column(token);
    }

    AccessSelectPtr subquery()
    {
        if (!m_subquery)
            throw Untranslatable(QStringLiteral("a subquery inside an expression"));
        return m_subquery(m_pieces, m_next);
    }

    // A column, "table.column" when a "." follows the first name, or
    // "table.*".
    NodePtr column(const Piece &first)
    {
        if (!isOperator(".")) {
            NodePtr result = Node::make(Node::Column, first.text);
            result->bracketed = first.bracketed;
            return result;
        }
        take();
        NodePtr result;
        if (isOperator("*")) {
            take();
            result = Node::make(Node::Star);
        } else {
            if (atEnd() || peek().kind != Piece::Word)
                throw Untranslatable(QStringLiteral("'%1.' without a column").arg(first.text));
            const Piece second = take();
            if (isOperator("."))
                throw Untranslatable(QStringLiteral("a name of another object"));
            result = Node::make(Node::Column, second.text);
            result->bracketed = second.bracketed;
        }
        result->qualifier = first.text;
        result->qualifierBracketed = first.bracketed;
        return result;
    }

    const QList<Piece> &m_pieces;
    qsizetype &m_next;
    bool m_testsColumn;
    const AccessExpressionParser::SubqueryReader &m_subquery;
};

} // namespace

AccessExpressionNodePtr AccessExpressionParser::parse(const QString &source, bool testsColumn)
{
    QString why;
    const QList<Piece> pieces = AccessSqlScanner::scanStrictly(source, &why);
    if (!why.isEmpty())
        throw Untranslatable(why);
    qsizetype at = 0;
    NodePtr result = read(pieces, at, testsColumn);
    if (at < pieces.size())
        throw Untranslatable(QStringLiteral("'%1' where the expression should end").arg(pieces[at].text));
    return result;
}

AccessExpressionNodePtr AccessExpressionParser::read(const QList<Piece> &pieces, qsizetype &at, bool testsColumn,
                                                     const SubqueryReader &subquery)
{
    return Parser(pieces, at, testsColumn, subquery).expression();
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
