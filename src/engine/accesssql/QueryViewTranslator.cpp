/*
 * Turns a saved query into a select for the destination's dialect, or gives the reason it cannot.
 * A plain query goes through translateSelect as a whole; a union is cut at its own UNION words,
 * each part goes the same way, and the results are joined again with the same words. The first
 * refusal ends the work.
 */
#include "engine/accesssql/QueryViewTranslator.h"

#include "engine/accesssql/AccessQueryTranslator.h"
#include "engine/accesssql/AccessSqlScanner.h"
#include "engine/accesssql/DistinctRowRewriter.h"

using Piece = AccessSqlScanner::Piece;

bool QueryViewTranslator::viewKind(const QString &kind)
{
    return kind == QLatin1String("select") || kind == QLatin1String("union");
}

ViewTranslation QueryViewTranslator::translateSelect(const QList<Piece> &pieces, bool namesItsColumns,
                                                     bool unionPart) const
{
    ViewTranslation refused;
    const AccessSelectPtr query = AccessQueryTranslator::parse(pieces, &refused.refusal);
    if (!query)
        return refused;
    if (unionPart && !query->top.isEmpty()) {
        refused.refusal = QStringLiteral("its union has a TOP, which is not translated");
        return refused;
    }
    // Access takes a column it cannot find in a table for a parameter to ask for.
    if (query->from.isEmpty()) {
        refused.refusal = QStringLiteral("it reads no table (it has no FROM)");
        return refused;
    }
    // Both steps change the tree in place, and translate() below reads what they leave. The
    // rewrite has to come before it because it also removes the DISTINCTROW.
    StarExpander::expand(*query, m_columnsOf);
    refused.refusal = DistinctRowRewriter::rewrite(*query, m_savedQueries, m_columnsOf);
    if (!refused.refusal.isEmpty())
        return refused;
    return AccessQueryTranslator(m_dialect, m_columnTypes).translate(*query, namesItsColumns);
}

ViewTranslation QueryViewTranslator::translate(const SavedQuery &query) const
{
    ViewTranslation result;
    QString why;
    const QList<Piece> pieces = AccessSqlScanner::scanStrictly(query.sql, &why);
    if (!why.isEmpty()) {
        result.refusal = why;
        return result;
    }
    if (query.kind != QLatin1String("union"))
        return translateSelect(pieces, true, false);
    if (pieces.isEmpty()) {
        result.refusal = QStringLiteral("its SQL is empty");
        return result;
    }
    // The parts and the words between them, at the union's own level.
    QList<QList<Piece>> parts(1);
    QStringList glues;
    int depth = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const Piece &piece = pieces[i];
        // Only a UNION at depth 0 cuts the query; one inside parentheses stays in its part. For A
        // UNION ALL B the result is two parts and one glue, so glues[p - 1] stands before part p.
        depth += piece.isSymbol("(") ? 1 : piece.isSymbol(")") ? -1 : 0;
        if (depth == 0 && piece.isWord("UNION")) {
            const bool all = i + 1 < pieces.size() && pieces[i + 1].isWord("ALL");
            glues.append(all ? QStringLiteral("UNION ALL") : QStringLiteral("UNION"));
            // Steps over the ALL, which would otherwise open the next part.
            i += all ? 1 : 0;
            parts.append(QList<Piece>());
            continue;
        }
        parts.last().append(piece);
    }
    QStringList selects;
    for (qsizetype p = 0; p < parts.size(); ++p) {
        // Only the first part is asked to name its columns, as a union takes its column names from
        // its first select.
        const ViewTranslation translated = translateSelect(parts[p], p == 0, true);
        if (!translated.refusal.isEmpty()) {
            // This prefix must match the TOP refusal written in translateSelect; if the wording
            // changes there, it has to change here too.
            result.refusal = translated.refusal.startsWith(QLatin1String("its union has a TOP"))
                    ? QStringLiteral("part %1 of its union has a TOP, which is not translated").arg(p + 1)
                    : QStringLiteral("part %1 of its union: %2").arg(p + 1).arg(translated.refusal);
            return result;
        }
        // Only the last part's ORDER BY is there, and it orders the union.
        if (!translated.leftOut.isEmpty())
            result.leftOut = translated.leftOut;
        // A source read by several parts is listed once, in the spelling met first.
        for (const QString &source : translated.sources)
            if (!result.sources.contains(source, Qt::CaseInsensitive))
                result.sources.append(source);
        selects.append(translated.select);
    }
    QString select = selects.first();
    for (qsizetype p = 1; p < selects.size(); ++p)
        select += u' ' + glues[p - 1] + u' ' + selects[p];
    result.select = select;
    return result;
}
