#include "engine/accesssql/StarExpander.h"

#include "engine/accesssql/AccessFromClause.h"
#include "engine/accesssql/AccessSqlScanner.h"

using Piece = AccessSqlScanner::Piece;
using Pieces = QList<Piece>;

QString StarExpander::expand(const QString &accessSql, const Columns &columnsOf)
{
    QString why;
    const Pieces pieces = AccessSqlScanner::scan(accessSql, &why);
    if (pieces.isEmpty() || !pieces[0].isWord("SELECT") || !columnsOf)
        return accessSql;
    qsizetype listStart = 1;
    if (listStart < pieces.size() && (pieces[listStart].isWord("DISTINCT") || pieces[listStart].isWord("DISTINCTROW")))
        ++listStart;
    if (listStart < pieces.size() && pieces[listStart].isWord("TOP")) {
        listStart += 2;
        if (listStart < pieces.size() && pieces[listStart].isWord("PERCENT"))
            ++listStart;
    }
    qsizetype from = -1, fromEnd = pieces.size();
    int depth = 0;
    for (qsizetype i = listStart; i < pieces.size(); ++i) {
        depth += pieces[i].isSymbol("(") ? 1 : pieces[i].isSymbol(")") ? -1 : 0;
        if (depth != 0)
            continue;
        if (from < 0 && pieces[i].isWord("FROM"))
            from = i;
        else if (from >= 0
                 && (pieces[i].isWord("WHERE") || pieces[i].isWord("GROUP") || pieces[i].isWord("HAVING")
                     || pieces[i].isWord("ORDER") || pieces[i].isWord("UNION"))) {
            fromEnd = i;
            break;
        }
    }
    if (from < 0)
        return accessSql;
    AccessFromClause clause(pieces.mid(from + 1, fromEnd - from - 1));
    if (!clause.parse())
        return accessSql;
    // A * alone over one table names each column once already.
    const bool alone = from == listStart + 1 && pieces[listStart].isSymbol("*") && clause.sources.size() == 1;
    if (alone)
        return accessSql;

    // The select list's items, split at its own commas.
    QList<Pieces> items(1);
    depth = 0;
    for (qsizetype i = listStart; i < from; ++i) {
        depth += pieces[i].isSymbol("(") ? 1 : pieces[i].isSymbol(")") ? -1 : 0;
        if (depth == 0 && pieces[i].isSymbol(","))
            items.append(Pieces());
        else
            items.last().append(pieces[i]);
    }
    const auto columnsOfSource = [&](const AccessFromClause::Source &source) -> std::optional<Pieces> {
        const std::optional<QStringList> columns = columnsOf(source.name);
        if (!columns || columns->isEmpty())
            return std::nullopt;
        Pieces written;
        for (const QString &column : *columns) {
            if (!written.isEmpty())
                written.append({Piece::Symbol, QStringLiteral(",")});
            written.append({Piece::Word, source.reference, true});
            written.append({Piece::Symbol, QStringLiteral(".")});
            written.append({Piece::Word, column, true});
        }
        return written;
    };
    bool expanded = false;
    Pieces list;
    for (const Pieces &item : std::as_const(items)) {
        std::optional<Pieces> written;
        if (item.size() == 1 && item[0].isSymbol("*")) {
            // Every column of every source, in the FROM clause's order.
            Pieces all;
            for (const AccessFromClause::Source &source : std::as_const(clause.sources)) {
                const std::optional<Pieces> columns = columnsOfSource(source);
                if (!columns) {
                    all.clear();
                    break;
                }
                if (!all.isEmpty())
                    all.append({Piece::Symbol, QStringLiteral(",")});
                all.append(*columns);
            }
            if (!all.isEmpty())
                written = all;
        } else if (item.size() == 3 && item[0].kind == Piece::Word && item[1].isSymbol(".") && item[2].isSymbol("*")) {
            if (const AccessFromClause::Source *source = clause.source(item[0].text))
                written = columnsOfSource(*source);
        }
        if (!list.isEmpty())
            list.append({Piece::Symbol, QStringLiteral(",")});
        list.append(written ? *written : item);
        expanded = expanded || written.has_value();
    }
    if (!expanded)
        return accessSql;
    return AccessSqlScanner::join(pieces.mid(0, listStart) + list + pieces.mid(from));
}
