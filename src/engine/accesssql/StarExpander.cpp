/*
 * The text overload scans and parses the SQL, hands the tree to the tree overload, and prints the
 * tree only when that one reports a change, so a query without a written-out star keeps its own
 * spelling. The tree overload looks up each star's sources in the FROM clause and builds a new
 * select list beside the old one, which it replaces after the loop.
 */
#include "engine/accesssql/StarExpander.h"

#include "engine/accesssql/AccessFromClause.h"
#include "engine/accesssql/AccessSelectParser.h"
#include "engine/accesssql/AccessSqlPrinter.h"

namespace {

using Node = AccessExpressionNode;

// The columns of a source as items of the select list, or nothing.
std::optional<QList<AccessSelectItem>> columnsOfSource(const AccessSource &source, const StarExpander::Columns &columnsOf)
{
    const std::optional<QStringList> columns = columnsOf(source.name);
    // An empty list counts as unknown too: taken as an answer, it would remove the star and put
    // nothing in its place.
    if (!columns || columns->isEmpty())
        return std::nullopt;
    QList<AccessSelectItem> items;
    for (const QString &column : *columns) {
        AccessExpressionNodePtr node = Node::make(Node::Column, column);
        // Each column carries its source's reference, so that columns of the same name in two
        // sources stay distinct.
        node->qualifier = source.reference();
        node->bracketed = node->qualifierBracketed = true;
        items.append({{node, QString()}, QString()});
    }
    return items;
}

} // namespace

bool StarExpander::expand(AccessSelect &query, const Columns &columnsOf)
{
    if (!columnsOf || query.from.isEmpty())
        return false;
    const AccessFromClause clause(query.from);
    // A * alone over one table names each column once already.
    const auto isStar = [](const AccessSelectItem &item) { return item.value.node->kind == Node::Star; };
    if (query.items.size() == 1 && isStar(query.items[0]) && query.items[0].value.node->qualifier.isEmpty()
        && clause.sources.size() == 1)
        return false;
    QList<AccessSelectItem> list;
    bool expanded = false;
    for (const AccessSelectItem &item : std::as_const(query.items)) {
        std::optional<QList<AccessSelectItem>> written;
        if (isStar(item) && item.value.node->qualifier.isEmpty()) {
            // Every column of every source, in the FROM clause's order.
            QList<AccessSelectItem> all;
            for (const AccessSourcePtr &source : clause.sources) {
                const std::optional<QList<AccessSelectItem>> columns = columnsOfSource(*source, columnsOf);
                // One source with unknown columns voids the whole star. With the first source
                // known and the second not, writing out the first alone would silently drop the
                // second's columns, so the star stays.
                if (!columns) {
                    all.clear();
                    break;
                }
                all.append(*columns);
            }
            if (!all.isEmpty())
                written = all;
        } else if (isStar(item)) {
            if (const AccessSource *source = clause.source(item.value.node->qualifier))
                written = columnsOfSource(*source, columnsOf);
        }
        list.append(written ? *written : QList<AccessSelectItem>{item});
        // One written-out star is enough to report a change, even when another star in the same
        // list had to stay.
        expanded = expanded || written.has_value();
    }
    query.items = list;
    return expanded;
}

QString StarExpander::expand(const QString &accessSql, const Columns &columnsOf)
{
    QString why;
    const QList<AccessSqlScanner::Piece> pieces = AccessSqlScanner::scanStrictly(accessSql, &why);
    if (!why.isEmpty())
        return accessSql;
    try {
        const AccessSelectPtr query = AccessSelectParser::parse(pieces);
        if (!expand(*query, columnsOf))
            return accessSql;
        return AccessSqlPrinter::text(*query);
    } catch (const Untranslatable &) {
        return accessSql;
    }
}
