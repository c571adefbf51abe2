#include "engine/accesssql/QueryViewTranslator.h"

#include "engine/accesssql/AccessQueryTranslator.h"
#include "engine/accesssql/AccessSqlScanner.h"
#include "engine/accesssql/DistinctRowRewriter.h"

bool QueryViewTranslator::viewKind(const QString &kind)
{
    return kind == QLatin1String("select") || kind == QLatin1String("union");
}

ViewTranslation QueryViewTranslator::translateSelect(const QString &accessSql, bool namesItsColumns) const
{
    // Access takes a column it cannot find in a table for a parameter to ask for.
    int depth = 0;
    bool readsTable = false;
    for (const AccessSqlScanner::Piece &piece : AccessSqlScanner::scan(accessSql, nullptr)) {
        depth += piece.isSymbol("(") ? 1 : piece.isSymbol(")") ? -1 : 0;
        readsTable = readsTable || (depth == 0 && piece.isWord("FROM"));
    }
    if (!readsTable) {
        ViewTranslation refused;
        refused.refusal = QStringLiteral("it reads no table (it has no FROM)");
        return refused;
    }
    const DistinctRowRewriter::Result rewritten =
            DistinctRowRewriter::rewrite(StarExpander::expand(accessSql, m_columnsOf), m_savedQueries, m_columnsOf);
    if (!rewritten.refusal.isEmpty()) {
        ViewTranslation refused;
        refused.refusal = rewritten.refusal;
        return refused;
    }
    return AccessQueryTranslator(m_dialect, m_columnTypes).translate(rewritten.sql, namesItsColumns);
}

ViewTranslation QueryViewTranslator::translate(const SavedQuery &query) const
{
    if (query.kind != QLatin1String("union"))
        return translateSelect(query.sql, true);

    ViewTranslation result;
    QString why;
    const QList<AccessSqlScanner::Piece> pieces = AccessSqlScanner::scan(query.sql, &why);
    if (pieces.isEmpty()) {
        result.refusal = why.isEmpty() ? QStringLiteral("its SQL is empty") : why;
        return result;
    }
    // The parts and the words between them, at the union's own level.
    QList<QList<AccessSqlScanner::Piece>> parts(1);
    QStringList glues;
    int depth = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const AccessSqlScanner::Piece &piece = pieces[i];
        depth += piece.isSymbol("(") ? 1 : piece.isSymbol(")") ? -1 : 0;
        if (depth == 0 && piece.isWord("UNION")) {
            const bool all = i + 1 < pieces.size() && pieces[i + 1].isWord("ALL");
            glues.append(all ? QStringLiteral("UNION ALL") : QStringLiteral("UNION"));
            i += all ? 1 : 0;
            parts.append(QList<AccessSqlScanner::Piece>());
            continue;
        }
        parts.last().append(piece);
    }
    QStringList selects;
    for (qsizetype p = 0; p < parts.size(); ++p) {
        const QList<AccessSqlScanner::Piece> &part = parts[p];
        const qsizetype topAt = part.size() > 1 && (part[1].isWord("DISTINCT") || part[1].isWord("DISTINCTROW")) ? 2 : 1;
        if (part.size() > topAt && part[topAt].isWord("TOP")) {
            result.refusal = QStringLiteral("part %1 of its union has a TOP, which is not translated").arg(p + 1);
            return result;
        }
        const ViewTranslation translated = translateSelect(AccessSqlScanner::join(part), p == 0);
        if (!translated.refusal.isEmpty()) {
            result.refusal = QStringLiteral("part %1 of its union: %2").arg(p + 1).arg(translated.refusal);
            return result;
        }
        // Only the last part's ORDER BY is there, and it orders the union.
        if (!translated.leftOut.isEmpty())
            result.leftOut = translated.leftOut;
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
