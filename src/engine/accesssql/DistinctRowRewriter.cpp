/*
 * Takes DISTINCTROW off a parsed query, turning the join into a semi-join where dropping the word
 * alone would change the rows. It collects the tables the select list draws on, splits the FROM
 * into those and the rest, and moves the rest into an EXISTS with the conditions that need them.
 * Cases where that could give other rows return a reason instead. The overload on SQL text scans
 * and parses, calls the one on the tree and prints the result.
 */
#include "engine/accesssql/DistinctRowRewriter.h"

#include "engine/accesssql/AccessFromClause.h"
#include "engine/accesssql/AccessSelectParser.h"
#include "engine/accesssql/AccessSqlPrinter.h"

namespace {

using Node = AccessExpressionNode;
using NodePtr = AccessExpressionNodePtr;

// The tables (by the name their columns go by) that expressions name as
// qualifiers; unqualifiedNames the columns that stand without one, star
// when a lone * stands for every column. A subquery's names are of its own
// FROM, which leaves the tables unknown.
struct References
{
    QStringList qualifiers;
    bool unqualified = false;
    QStringList unqualifiedNames;
    bool star = false;
    bool subquery = false;

    // Walks the whole expression, adding to what earlier calls found, so one References can gather
    // a full select list or ORDER BY.
    void add(const Node &n)
    {
        if ((n.kind == Node::Column || n.kind == Node::Star) && !n.qualifier.isEmpty()) {
            if (!qualifiers.contains(n.qualifier, Qt::CaseInsensitive))
                qualifiers.append(n.qualifier);
        } else if (n.kind == Node::Column) {
            unqualified = true;
            unqualifiedNames.append(n.text);
        } else if (n.query) {
            // The subquery's statement is not entered, but the parts beside it still are, such as
            // the operand tested by an IN. The separate subquery flag lets resolveAll keep the
            // result unknown even when every plain column is resolved.
            unqualified = subquery = true;
        }
        for (const NodePtr &part : n.parts)
            add(*part);
    }
};

bool allIn(const QStringList &names, const QStringList &set)
{
    for (const QString &name : names)
        if (!set.contains(name, Qt::CaseInsensitive))
            return false;
    return true;
}

// The conditions joined by And, each in parentheses.
NodePtr conjunction(const QList<NodePtr> &parts)
{
    NodePtr all;
    for (const NodePtr &part : parts) {
        // The parentheses keep an OR inside one condition from regrouping with the AND: a = 1 OR b
        // = 2 joined to c = 3 becomes (a = 1 OR b = 2) AND (c = 3). The count is raised on the
        // shared node itself, so a node must go through here once only. An empty list gives null.
        ++part->parentheses;
        all = all ? Node::make(Node::Binary, QStringLiteral("AND"), {all, part}) : part;
    }
    return all;
}

QList<AccessSourcePtr> tables(const QList<AccessSourcePtr> &sources)
{
    QList<AccessSourcePtr> list;
    for (const AccessSourcePtr &source : sources) {
        // Copies, so that clearing the parentheses leaves the sources of the original FROM as they
        // were. Names and aliases stay, and qualifiers in the conditions still find their table.
        auto table = std::make_shared<AccessSource>(*source);
        table->parentheses = 0;
        list.append(table);
    }
    return list;
}

} // namespace

QString DistinctRowRewriter::rewrite(AccessSelect &query, const QStringList &savedQueries,
                                     const StarExpander::Columns &columnsOf)
{
    if (query.quantifier != AccessSelect::DistinctRow)
        return QString();
    // Cleared before any check, so the tree has lost its DISTINCTROW even when a refusal is
    // returned. After a refusal the caller must not go on with this tree.
    query.quantifier = AccessSelect::All;
    if (query.from.isEmpty())
        return QString();
    const AccessFromClause clause(query.from);
    QStringList allReferences;
    for (const AccessSourcePtr &source : clause.sources)
        allReferences.append(source->reference());
    References output;
    for (const AccessSelectItem &item : std::as_const(query.items)) {
        if (item.value.node->kind == Node::Star && item.value.node->qualifier.isEmpty())
            output.star = true;
        else
            output.add(*item.value.node);
    }
    // A column without its table belongs to the one source that has it (a
    // query that Access saved names no column two of its sources have); a
    // source whose columns are not known may be it only when no known one is.
    const auto resolve = [&](const QString &column) {
        QStringList having, unknown;
        for (const AccessSourcePtr &source : clause.sources) {
            const std::optional<QStringList> columns = columnsOf ? columnsOf(source->name) : std::nullopt;
            if (!columns || columns->isEmpty())
                unknown.append(source->reference());
            else if (columns->contains(column, Qt::CaseInsensitive))
                having.append(source->reference());
        }
        // One known owner wins, even beside sources with unknown columns. With no known owner, a
        // single unknown source is taken; two owners, or two unknown sources and no owner, give an
        // empty string, meaning unresolved.
        return having.size() == 1 ? having.first() : having.isEmpty() && unknown.size() == 1 ? unknown.first() : QString();
    };
    const auto resolveAll = [&](References &references) {
        bool unresolved = references.subquery;
        for (const QString &column : std::as_const(references.unqualifiedNames)) {
            const QString reference = resolve(column);
            if (reference.isEmpty())
                unresolved = true;
            else if (!references.qualifiers.contains(reference, Qt::CaseInsensitive))
                references.qualifiers.append(reference);
        }
        // Replaces the flag that add() set: it now says whether anything is still unresolved, not
        // whether a column was written without its table.
        references.unqualified = unresolved;
    };
    // Must run before the test below, since a table named only through an unqualified column would
    // otherwise seem left out of the output.
    resolveAll(output);
    // Every row of the join is its own combination of records already.
    if (clause.sources.size() <= 1 || output.star || allIn(allReferences, output.qualifiers))
        return QString();

    const QString refused = QStringLiteral("DISTINCTROW over a join whose output leaves out a table is not translated: ");
    // A name of another FROM (a subquery's) leaves the output tables unknown.
    for (const QString &qualifier : std::as_const(output.qualifiers))
        if (!allReferences.contains(qualifier, Qt::CaseInsensitive))
            return refused + QStringLiteral("its select list names '%1', which is not a table of its FROM").arg(qualifier);
    if (output.unqualified)
        return refused + QStringLiteral("a column of its select list does not name its table");
    // An outer join keeps rows that have no match, and an EXISTS would drop them.
    if (clause.outerJoin)
        return refused + QStringLiteral("it has an outer join");
    // Aggregates count the rows of the join: a customer with three orders gives three rows there,
    // but one after the semi-join.
    if (!query.groupBy.isEmpty() || query.having.node)
        return refused + QStringLiteral("it groups its rows");
    QList<AccessSourcePtr> outputSources, otherSources;
    // Both lists keep the order of the FROM. Neither is empty, unless the select list names no
    // table at all, as with constants only.
    for (const AccessSourcePtr &source : clause.sources)
        (output.qualifiers.contains(source->reference(), Qt::CaseInsensitive) ? outputSources : otherSources).append(source);
    for (const AccessSourcePtr &source : std::as_const(outputSources))
        if (savedQueries.contains(source->name, Qt::CaseInsensitive))
            return refused + QStringLiteral("it outputs the rows of the saved query '%1'").arg(source->name);
    QStringList outputReferences;
    for (const AccessSourcePtr &source : std::as_const(outputSources))
        outputReferences.append(source->reference());
    // A table moved into the EXISTS can no longer be named by the outer ORDER BY, and with TOP the
    // order decides which rows are kept.
    if (!query.top.isEmpty() && !query.orderBy.isEmpty()) {
        References ordered;
        for (const AccessOrderTerm &term : std::as_const(query.orderBy))
            ordered.add(*term.value.node);
        resolveAll(ordered);
        if (ordered.unqualified || !allIn(ordered.qualifiers, outputReferences))
            return refused + QStringLiteral("its TOP is ordered by a table it does not output");
    }

    // A condition on the output tables alone filters them; every other one
    // goes into the EXISTS, where it sees both sides.
    QList<AccessClauseExpression> conditions = clause.conditions;
    if (query.where.node)
        conditions.append(query.where);
    QList<NodePtr> outer, inner;
    for (const AccessClauseExpression &condition : std::as_const(conditions)) {
        References named;
        // Names are not resolved here, so a condition with an unqualified column, a subquery or no
        // column at all goes inside. A WHERE is one condition: c.x = 1 AND o.y = 2 moves inside
        // whole when only c is output.
        named.add(*condition.node);
        (!named.unqualified && !named.qualifiers.isEmpty() && allIn(named.qualifiers, outputReferences) ? outer : inner)
                .append(condition.node);
    }
    auto exists = std::make_shared<AccessSelect>();
    exists->items.append({{Node::make(Node::Star), QStringLiteral("*")}, QString()});
    exists->from = tables(otherSources);
    // Without conditions the WHERE stays null, and the EXISTS asks only whether the other tables
    // have any row together.
    if (!inner.isEmpty()) {
        const NodePtr where = conjunction(inner);
        exists->where = {where, AccessSqlPrinter::text(*where)};
    }
    NodePtr existsNode = Node::make(Node::Exists);
    existsNode->query = exists;
    // Added last, so outer has at least one entry and conjunction() gives a real node for the new
    // WHERE.
    outer.append(existsNode);
    query.from = tables(outputSources);
    const NodePtr where = conjunction(outer);
    query.where = {where, AccessSqlPrinter::text(*where)};
    return QString();
}

DistinctRowRewriter::Result DistinctRowRewriter::rewrite(const QString &accessSql, const QStringList &savedQueries,
                                                         const StarExpander::Columns &columnsOf)
{
    Result result;
    result.sql = accessSql;
    QString why;
    const QList<AccessSqlScanner::Piece> pieces = AccessSqlScanner::scanStrictly(accessSql, &why);
    // The size is tested first because pieces[1] is read next. Only a DISTINCTROW as the second
    // piece counts, so one inside a subquery does not start a rewrite. SQL that fails to scan
    // comes back unchanged and without a refusal.
    if (!why.isEmpty() || pieces.size() < 2 || !pieces[1].isWord("DISTINCTROW"))
        return result;
    try {
        const AccessSelectPtr query = AccessSelectParser::parse(pieces);
        result.refusal = rewrite(*query, savedQueries, columnsOf);
        // Printed only on success; with a refusal, sql still holds the text that was passed in.
        if (result.refusal.isEmpty())
            result.sql = AccessSqlPrinter::text(*query);
    } catch (const Untranslatable &error) {
        // A FROM clause it cannot read leaves the tables unknown.
        result.refusal = QStringLiteral("DISTINCTROW over a join is not translated: ") + QString::fromStdString(error.what());
    }
    return result;
}
