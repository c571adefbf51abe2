#include "engine/accesssql/DistinctRowRewriter.h"

#include "engine/accesssql/AccessFromClause.h"
#include "engine/accesssql/AccessSqlScanner.h"

#include <QSet>

namespace {

using Piece = AccessSqlScanner::Piece;
using Pieces = QList<Piece>;

using Source = AccessFromClause::Source;

// The tables (by the name their columns go by) that the pieces name as
// qualifiers; unqualified is set when a column stands without one, star
// when a lone * stands for every column.
struct References
{
    QStringList qualifiers;
    bool unqualified = false;
    QStringList unqualifiedNames;
    bool star = false;
};

References referencesOf(const Pieces &pieces)
{
    References found;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const Piece &piece = pieces[i];
        const bool afterDot = i > 0 && pieces[i - 1].isSymbol(".");
        if (piece.isSymbol("*") && !afterDot && (i == 0 || pieces[i - 1].isSymbol(","))
            && (i + 1 == pieces.size() || pieces[i + 1].isSymbol(",")))
            found.star = true;
        if (piece.kind != Piece::Word || afterDot)
            continue;
        if (i + 1 < pieces.size() && pieces[i + 1].isSymbol(".")) {
            if (!found.qualifiers.contains(piece.text, Qt::CaseInsensitive))
                found.qualifiers.append(piece.text);
            continue;
        }
        const bool function = !piece.bracketed && i + 1 < pieces.size() && pieces[i + 1].isSymbol("(");
        const bool alias = i > 0 && pieces[i - 1].isWord("AS");
        if (!function && !alias && (piece.bracketed || !piece.isReservedWord())) {
            found.unqualified = true;
            found.unqualifiedNames.append(piece.text);
        }
    }
    return found;
}

bool allIn(const QStringList &names, const QStringList &set)
{
    for (const QString &name : names)
        if (!set.contains(name, Qt::CaseInsensitive))
            return false;
    return true;
}

} // namespace

DistinctRowRewriter::Result DistinctRowRewriter::rewrite(const QString &accessSql, const QStringList &savedQueries,
                                                         const StarExpander::Columns &columnsOf)
{
    Result result;
    result.sql = accessSql;
    QString why;
    const Pieces pieces = AccessSqlScanner::scan(accessSql, &why);
    if (pieces.size() < 2 || !pieces[0].isWord("SELECT") || !pieces[1].isWord("DISTINCTROW"))
        return result;

    // The clauses at the query's own level.
    qsizetype from = -1, tail = pieces.size(), groupOrHaving = -1, orderBy = -1;
    int depth = 0;
    for (qsizetype i = 2; i < pieces.size(); ++i) {
        const Piece &piece = pieces[i];
        depth += piece.isSymbol("(") ? 1 : piece.isSymbol(")") ? -1 : 0;
        if (depth != 0)
            continue;
        if (piece.isWord("UNION") || piece.isWord("INTO") || piece.isWord("PIVOT"))
            return result; // the translation names what it does not write
        if (piece.isWord("FROM") && from < 0)
            from = i;
        else if (from >= 0 && tail == pieces.size()
                 && (piece.isWord("WHERE") || piece.isWord("GROUP") || piece.isWord("HAVING") || piece.isWord("ORDER")))
            tail = i;
        if (piece.isWord("GROUP") || piece.isWord("HAVING"))
            groupOrHaving = i;
        if (piece.isWord("ORDER"))
            orderBy = i;
    }
    Pieces head{pieces[0]};
    qsizetype listStart = 2;
    if (listStart < pieces.size() && pieces[listStart].isWord("TOP")) {
        head.append(pieces.mid(listStart, 2));
        listStart += 2;
        if (listStart < pieces.size() && pieces[listStart].isWord("PERCENT"))
            head.append(pieces[listStart++]);
    }
    const Pieces withoutWord = Pieces{pieces[0]} + pieces.mid(2);
    if (from < 0) {
        result.sql = AccessSqlScanner::join(withoutWord);
        return result;
    }
    const Pieces selectList = pieces.mid(listStart, from - listStart);
    AccessFromClause clause(pieces.mid(from + 1, tail - from - 1));
    if (!clause.parse()) {
        result.refusal = QStringLiteral("DISTINCTROW over a join is not translated: ") + clause.failure;
        return result;
    }
    QStringList allReferences;
    for (const Source &source : std::as_const(clause.sources))
        allReferences.append(source.reference);
    References output = referencesOf(selectList);
    // A column without its table belongs to the one source that has it (a
    // query that Access saved names no column two of its sources have); a
    // source whose columns are not known may be it only when no known one is.
    const auto resolve = [&](const QString &column) {
        QStringList having, unknown;
        for (const Source &source : std::as_const(clause.sources)) {
            const std::optional<QStringList> columns = columnsOf ? columnsOf(source.name) : std::nullopt;
            if (!columns || columns->isEmpty())
                unknown.append(source.reference);
            else if (columns->contains(column, Qt::CaseInsensitive))
                having.append(source.reference);
        }
        return having.size() == 1 ? having.first() : having.isEmpty() && unknown.size() == 1 ? unknown.first() : QString();
    };
    const auto resolveAll = [&](References &references) {
        bool unresolved = false;
        for (const QString &column : std::as_const(references.unqualifiedNames)) {
            const QString reference = resolve(column);
            if (reference.isEmpty())
                unresolved = true;
            else if (!references.qualifiers.contains(reference, Qt::CaseInsensitive))
                references.qualifiers.append(reference);
        }
        references.unqualified = unresolved;
    };
    resolveAll(output);
    // Every row of the join is its own combination of records already.
    if (clause.sources.size() <= 1 || output.star || allIn(allReferences, output.qualifiers)) {
        result.sql = AccessSqlScanner::join(withoutWord);
        return result;
    }

    const auto refuse = [&](const QString &why) {
        result.refusal = QStringLiteral("DISTINCTROW over a join whose output leaves out a table is not translated: ")
                + why;
        return result;
    };
    // A name of another FROM (a subquery's) leaves the output tables unknown.
    for (const QString &qualifier : output.qualifiers)
        if (!allReferences.contains(qualifier, Qt::CaseInsensitive))
            return refuse(QStringLiteral("its select list names '%1', which is not a table of its FROM").arg(qualifier));
    if (output.unqualified)
        return refuse(QStringLiteral("a column of its select list does not name its table"));
    if (clause.outerJoin)
        return refuse(QStringLiteral("it has an outer join"));
    if (groupOrHaving >= 0)
        return refuse(QStringLiteral("it groups its rows"));
    QList<Source> outputSources, otherSources;
    for (const Source &source : std::as_const(clause.sources))
        (output.qualifiers.contains(source.reference, Qt::CaseInsensitive) ? outputSources : otherSources)
                .append(source);
    for (const Source &source : std::as_const(outputSources))
        if (savedQueries.contains(source.name, Qt::CaseInsensitive))
            return refuse(QStringLiteral("it outputs the rows of the saved query '%1'").arg(source.name));
    QStringList outputReferences;
    for (const Source &source : std::as_const(outputSources))
        outputReferences.append(source.reference);
    const Pieces ordering = orderBy >= 0 ? pieces.mid(orderBy) : Pieces();
    if (head.size() > 1 && orderBy >= 0) {
        References ordered = referencesOf(ordering.mid(2));
        resolveAll(ordered);
        if (ordered.unqualified || !allIn(ordered.qualifiers, outputReferences))
            return refuse(QStringLiteral("its TOP is ordered by a table it does not output"));
    }

    // A condition on the output tables alone filters them; every other one
    // goes into the EXISTS, where it sees both sides.
    QList<Pieces> conditions = clause.conditions;
    if (tail < pieces.size() && pieces[tail].isWord("WHERE"))
        conditions.append(pieces.mid(tail + 1, (orderBy >= 0 ? orderBy : pieces.size()) - tail - 1));
    QList<Pieces> outer, inner;
    for (const Pieces &condition : std::as_const(conditions)) {
        const References named = referencesOf(condition);
        (!named.unqualified && !named.qualifiers.isEmpty() && allIn(named.qualifiers, outputReferences) ? outer : inner)
                .append(condition);
    }
    const auto sourceList = [](const QList<Source> &sources) {
        Pieces list;
        for (const Source &source : sources) {
            if (!list.isEmpty())
                list.append({Piece::Symbol, QStringLiteral(",")});
            list.append(source.spelling);
        }
        return list;
    };
    const auto conjunction = [](const QList<Pieces> &parts) {
        Pieces all;
        for (const Pieces &part : parts) {
            if (!all.isEmpty())
                all.append({Piece::Word, QStringLiteral("AND")});
            all.append({Piece::Symbol, QStringLiteral("(")});
            all.append(part);
            all.append({Piece::Symbol, QStringLiteral(")")});
        }
        return all;
    };
    Pieces exists{{Piece::Word, QStringLiteral("EXISTS")}, {Piece::Symbol, QStringLiteral("(")},
                  {Piece::Word, QStringLiteral("SELECT")}, {Piece::Symbol, QStringLiteral("*")},
                  {Piece::Word, QStringLiteral("FROM")}};
    exists.append(sourceList(otherSources));
    if (!inner.isEmpty()) {
        exists.append({Piece::Word, QStringLiteral("WHERE")});
        exists.append(conjunction(inner));
    }
    exists.append({Piece::Symbol, QStringLiteral(")")});
    outer.append(exists);

    Pieces rewritten = head + selectList;
    rewritten.append({Piece::Word, QStringLiteral("FROM")});
    rewritten.append(sourceList(outputSources));
    rewritten.append({Piece::Word, QStringLiteral("WHERE")});
    rewritten.append(conjunction(outer));
    rewritten.append(ordering);
    result.sql = AccessSqlScanner::join(rewritten);
    return result;
}
