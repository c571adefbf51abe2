/*
 * Reads a select statement by recursive descent over lexer pieces, taking the clauses in the fixed
 * order SELECT, FROM, WHERE, GROUP BY, HAVING, ORDER BY. Reader and the expression parser move one
 * shared index forward, and a subquery inside an expression comes back through read() with a new
 * Reader on that same index. read() stops without complaint at the first piece it has no use for,
 * since a subquery ends at its parenthesis; parse() is the one that turns leftover pieces into a
 * refusal. accessText() spells a run of pieces out again, which each expression keeps beside its
 * tree.
 */
#include "engine/accesssql/AccessSelectParser.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

using Piece = AccessSqlScanner::Piece;
using Pieces = AccessSelectParser::Pieces;

// The words that end a source's alias: the clauses and the joins.
bool endsAlias(const Piece &piece)
{
    // Without these words FROM A INNER JOIN B would read INNER as the alias of A, and the join
    // would be lost. Callers test for brackets first, so [Order] can still be a name.
    static const char *const words[] = {"WHERE", "GROUP", "HAVING", "ORDER", "UNION", "INNER", "LEFT", "RIGHT",
                                        "OUTER", "JOIN", "ON", "FROM", "INTO", "PIVOT"};
    for (const char *word : words)
        if (piece.isWord(word))
            return true;
    return piece.isReservedWord();
}

class Reader
{
public:
    Reader(const Pieces &pieces, qsizetype &at) : m_pieces(pieces), m_at(at) {}

    AccessSelectPtr select()
    {
        if (!isWord("SELECT"))
            throw Untranslatable(QStringLiteral("it is not a select query"));
        ++m_at;
        auto query = std::make_shared<AccessSelect>();
        if (isWord("DISTINCT")) {
            query->quantifier = AccessSelect::Distinct;
            ++m_at;
        } else if (isWord("DISTINCTROW")) {
            query->quantifier = AccessSelect::DistinctRow;
            ++m_at;
        } else if (isWord("ALL")) {
            ++m_at;
        }
        if (isWord("TOP")) {
            ++m_at;
            // A number of rows is a whole number; TOP 1.5 or 1E2 is none.
            if (atEnd() || m_pieces[m_at].kind != Piece::Number
                || !std::all_of(m_pieces[m_at].text.cbegin(), m_pieces[m_at].text.cend(), [](QChar c) { return c.isDigit(); })
                || (m_at + 1 < m_pieces.size() && m_pieces[m_at + 1].isWord("PERCENT")))
                throw Untranslatable(QStringLiteral("its TOP is not a number of rows"));
            // Only a run of digits with no PERCENT after it gets here. It stays text, so it meets
            // no integer limit and is written back as it was.
            query->top = m_pieces[m_at++].text;
        }
        for (;;) {
            query->items.append(item());
            if (!isSymbol(","))
                break;
            ++m_at;
        }
        if (isWord("FROM")) {
            ++m_at;
            for (;;) {
                // Each entry between commas is a whole join tree: FROM A, B INNER JOIN C ON x
                // gives two entries, the table A and the join of B and C.
                query->from.append(join());
                if (!isSymbol(","))
                    break;
                ++m_at;
            }
        }
        if (isWord("WHERE")) {
            ++m_at;
            query->where = expression();
        }
        if (isWord("GROUP")) {
            ++m_at;
            expectWord("BY");
            query->groupBy = list();
        }
        if (isWord("HAVING")) {
            ++m_at;
            query->having = expression();
        }
        if (isWord("ORDER")) {
            ++m_at;
            expectWord("BY");
            for (;;) {
                AccessOrderTerm term{expression()};
                if (isWord("ASC") || isWord("DESC")) {
                    term.direction = isWord("ASC") ? AccessOrderTerm::Ascending : AccessOrderTerm::Descending;
                    ++m_at;
                }
                query->orderBy.append(term);
                if (!isSymbol(","))
                    break;
                ++m_at;
            }
        }
        return query;
    }

private:
    bool atEnd() const { return m_at >= m_pieces.size(); }
    // False past the end, so the callers can probe for a word without testing the position first.
    bool isWord(const char *word) const { return !atEnd() && m_pieces[m_at].isWord(word); }
    bool isSymbol(const char *symbol) const { return !atEnd() && m_pieces[m_at].isSymbol(symbol); }
    void expectWord(const char *word)
    {
        if (!isWord(word))
            throw Untranslatable(QStringLiteral("'%1' expected").arg(QLatin1String(word)));
        ++m_at;
    }

    AccessClauseExpression expression()
    {
        // The start is kept so that the pieces the expression parser took, from here up to the
        // moved index, can be spelled out beside the tree.
        const qsizetype from = m_at;
        AccessExpressionNodePtr node = AccessExpressionParser::read(
                m_pieces, m_at, false, [](const Pieces &pieces, qsizetype &at) { return AccessSelectParser::read(pieces, at); });
        return {node, AccessSelectParser::accessText(m_pieces, from, m_at)};
    }

    QList<AccessClauseExpression> list()
    {
        QList<AccessClauseExpression> expressions;
        for (;;) {
            expressions.append(expression());
            if (!isSymbol(","))
                return expressions;
            ++m_at;
        }
    }

    AccessSelectItem item()
    {
        AccessSelectItem item;
        // Only a star that opens the item is taken here; one with a table before it begins with a
        // word and goes to expression().
        if (isSymbol("*")) {
            ++m_at;
            item.value = {AccessExpressionNode::make(AccessExpressionNode::Star), QStringLiteral("*")};
            return item;
        }
        item.value = expression();
        if (isWord("AS")) {
            ++m_at;
            if (atEnd() || m_pieces[m_at].kind != Piece::Word)
                throw Untranslatable(QStringLiteral("an AS without a name"));
            item.aliasBracketed = m_pieces[m_at].bracketed;
            item.alias = m_pieces[m_at++].text;
        }
        return item;
    }

    // Builds a chain of joins to the left: A INNER JOIN B ON x LEFT JOIN C ON y becomes a LEFT
    // join whose left side is the join of A and B. The right side is read by primary(), so a join
    // there has to stand in parentheses.
    AccessSourcePtr join()
    {
        AccessSourcePtr left = primary();
        while (isWord("INNER") || isWord("LEFT") || isWord("RIGHT")) {
            auto joined = std::make_shared<AccessSource>();
            joined->kind = AccessSource::Join;
            joined->join = isWord("INNER") ? AccessSource::Inner : isWord("LEFT") ? AccessSource::Left : AccessSource::Right;
            ++m_at;
            if (joined->join != AccessSource::Inner && isWord("OUTER")) {
                joined->outerWritten = true;
                ++m_at;
            }
            expectWord("JOIN");
            joined->left = left;
            joined->right = primary();
            if (!isWord("ON"))
                throw Untranslatable(QStringLiteral("a join of it has no ON"));
            ++m_at;
            joined->on = expression();
            left = joined;
        }
        return left;
    }

    AccessSourcePtr primary()
    {
        if (atEnd())
            throw Untranslatable(QStringLiteral("its FROM clause ends early"));
        if (isSymbol("(")) {
            // Several parentheses before SELECT are caught too, since each level comes back
            // through join() to this test.
            if (m_at + 1 < m_pieces.size() && m_pieces[m_at + 1].isWord("SELECT"))
                throw Untranslatable(QStringLiteral("it reads from a subquery"));
            ++m_at;
            AccessSourcePtr inner = join();
            if (!isSymbol(")"))
                throw Untranslatable(QStringLiteral("a parenthesis of its FROM clause is not closed"));
            ++m_at;
            // Counts the pairs on the source inside them: ((A)) is the table A with a count of
            // two, with no node for the parentheses.
            ++inner->parentheses;
            return inner;
        }
        // A bracketed word is a name whatever it spells, so [Order] can be a table and a bare
        // ORDER cannot.
        const Piece &name = m_pieces[m_at];
        if (name.kind != Piece::Word || (!name.bracketed && endsAlias(name)))
            throw Untranslatable(QStringLiteral("its FROM clause names no table"));
        auto source = std::make_shared<AccessSource>();
        source->name = name.text;
        source->nameBracketed = name.bracketed;
        ++m_at;
        if (isWord("AS")) {
            source->aliasAfterAs = true;
            ++m_at;
        }
        // Without AS the alias is optional. After AS it must be there, and a bare clause word does
        // not count as one.
        if (!atEnd() && m_pieces[m_at].kind == Piece::Word && (m_pieces[m_at].bracketed || !endsAlias(m_pieces[m_at]))) {
            source->aliasBracketed = m_pieces[m_at].bracketed;
            source->alias = m_pieces[m_at++].text;
        }
        else if (source->aliasAfterAs)
            throw Untranslatable(QStringLiteral("an AS without a name"));
        return source;
    }

    const Pieces &m_pieces;
    qsizetype &m_at;
};

} // namespace

AccessSelectPtr AccessSelectParser::read(const Pieces &pieces, qsizetype &at)
{
    return Reader(pieces, at).select();
}

AccessSelectPtr AccessSelectParser::parse(const Pieces &pieces)
{
    qsizetype end = pieces.size();
    while (end > 0 && pieces[end - 1].isSymbol(";"))
        --end;
    const Pieces statement = pieces.mid(0, end);
    qsizetype at = 0;
    AccessSelectPtr query = read(statement, at);
    if (at < statement.size()) {
        const Piece &piece = statement[at];
        if (piece.isSymbol(";"))
            throw Untranslatable(QStringLiteral("its text holds a ';' before its end, which would start a second statement"));
        // A bare word names what was not read: with UNION after the last clause the reason says
        // that UNION is not translated. Another piece, such as a stray parenthesis, is quoted as
        // spelled.
        if (piece.kind == Piece::Word && !piece.bracketed)
            throw Untranslatable(QStringLiteral("%1 is not translated").arg(piece.text.toUpper()));
        throw Untranslatable(QStringLiteral("'%1' where the query should end").arg(piece.spelling()));
    }
    return query;
}

QString AccessSelectParser::accessText(const Pieces &pieces, qsizetype from, qsizetype to)
{
    static const QSet<QString> words = {
            QStringLiteral("SELECT"), QStringLiteral("DISTINCT"), QStringLiteral("DISTINCTROW"), QStringLiteral("TOP"),
            QStringLiteral("PERCENT"), QStringLiteral("FROM"),    QStringLiteral("AS"),          QStringLiteral("INNER"),
            QStringLiteral("OUTER"),   QStringLiteral("JOIN"),    QStringLiteral("ON"),          QStringLiteral("WHERE"),
            QStringLiteral("GROUP"),   QStringLiteral("BY"),      QStringLiteral("HAVING"),      QStringLiteral("ORDER"),
            QStringLiteral("ASC"),     QStringLiteral("DESC"),    QStringLiteral("AND"),         QStringLiteral("OR"),
            QStringLiteral("NOT"),     QStringLiteral("IN"),      QStringLiteral("IS"),          QStringLiteral("NULL"),
            QStringLiteral("BETWEEN"), QStringLiteral("LIKE"),    QStringLiteral("UNION"),       QStringLiteral("MOD"),
            QStringLiteral("XOR"),     QStringLiteral("EQV"),     QStringLiteral("EXISTS"),      QStringLiteral("TRUE"),
            QStringLiteral("FALSE"),   QStringLiteral("YES"),     QStringLiteral("NO")};
    QString text;
    for (qsizetype k = from; k < to && k < pieces.size(); ++k) {
        const Piece &piece = pieces[k];
        // A bare word before a parenthesis is a function or a word such as IN, and brackets would
        // make it a name.
        const bool function = !piece.bracketed && k + 1 < to && pieces[k + 1].isSymbol("(");
        QString part;
        if (piece.kind == Piece::Word && (piece.bracketed || !(function || words.contains(piece.text.toUpper()))))
            part = u'[' + piece.text + u']';
        else
            part = piece.spelling();
        // Sets spaces so that Sum ( t . Date ) + 1 becomes Sum([t].[Date]) + 1: none after an
        // opening parenthesis or a dot, none before a closing one, a comma or a dot. The test for
        // the start comes first, which keeps pieces[k - 1] from being read before the range.
        const bool tight = k == from || piece.isSymbol(")") || piece.isSymbol(",") || piece.isSymbol(".")
                || text.endsWith(u'(') || text.endsWith(u'.')
                || (piece.isSymbol("(") && pieces[k - 1].kind == Piece::Word && !pieces[k - 1].bracketed);
        if (!tight)
            text += u' ';
        text += part;
    }
    return text;
}
