#include "engine/accesssql/AccessFromClause.h"

using Piece = AccessSqlScanner::Piece;

namespace {

// Words that end a source's alias or a join condition.
bool isJoinWord(const Piece &piece)
{
    return piece.isWord("INNER") || piece.isWord("LEFT") || piece.isWord("RIGHT") || piece.isWord("JOIN")
            || piece.isWord("OUTER") || piece.isWord("ON");
}

} // namespace

bool AccessFromClause::parse()
{
    if (!join())
        return false;
    while (m_at < m_pieces.size() && m_pieces[m_at].isSymbol(",")) {
        ++m_at;
        if (!join())
            return false;
    }
    return m_at == m_pieces.size() || fail(QStringLiteral("its FROM clause holds more than tables and joins"));
}

const AccessFromClause::Source *AccessFromClause::source(const QString &reference) const
{
    for (const Source &source : sources)
        if (source.reference.compare(reference, Qt::CaseInsensitive) == 0)
            return &source;
    return nullptr;
}

bool AccessFromClause::join()
{
    if (!primary())
        return false;
    while (m_at < m_pieces.size() && isJoinWord(m_pieces[m_at])) {
        if (m_pieces[m_at].isWord("LEFT") || m_pieces[m_at].isWord("RIGHT"))
            outerJoin = true;
        while (m_at < m_pieces.size() && !m_pieces[m_at].isWord("JOIN"))
            ++m_at;
        ++m_at;
        if (!primary())
            return false;
        if (m_at >= m_pieces.size() || !m_pieces[m_at].isWord("ON"))
            return fail(QStringLiteral("a join of it has no ON"));
        ++m_at;
        Pieces condition;
        for (int depth = 0; m_at < m_pieces.size(); ++m_at) {
            const Piece &piece = m_pieces[m_at];
            if (depth == 0 && (isJoinWord(piece) || piece.isSymbol(",") || piece.isSymbol(")")))
                break;
            depth += piece.isSymbol("(") ? 1 : piece.isSymbol(")") ? -1 : 0;
            condition.append(piece);
        }
        conditions.append(condition);
    }
    return true;
}

bool AccessFromClause::primary()
{
    if (m_at >= m_pieces.size())
        return fail(QStringLiteral("its FROM clause ends early"));
    if (m_pieces[m_at].isSymbol("(")) {
        if (m_at + 1 < m_pieces.size() && m_pieces[m_at + 1].isWord("SELECT"))
            return fail(QStringLiteral("it reads from a subquery"));
        ++m_at;
        if (!join())
            return false;
        if (m_at >= m_pieces.size() || !m_pieces[m_at].isSymbol(")"))
            return fail(QStringLiteral("a parenthesis of its FROM clause is not closed"));
        ++m_at;
        return true;
    }
    if (m_pieces[m_at].kind != Piece::Word)
        return fail(QStringLiteral("its FROM clause names no table"));
    Source source;
    source.name = source.reference = m_pieces[m_at].text;
    source.spelling.append(m_pieces[m_at++]);
    if (m_at < m_pieces.size() && m_pieces[m_at].isWord("AS"))
        source.spelling.append(m_pieces[m_at++]);
    if (m_at < m_pieces.size() && m_pieces[m_at].kind == Piece::Word && !isJoinWord(m_pieces[m_at])
        && (m_pieces[m_at].bracketed || !m_pieces[m_at].isReservedWord())) {
        source.reference = m_pieces[m_at].text;
        source.spelling.append(m_pieces[m_at++]);
    }
    sources.append(source);
    return true;
}

bool AccessFromClause::fail(const QString &why)
{
    failure = why;
    return false;
}
