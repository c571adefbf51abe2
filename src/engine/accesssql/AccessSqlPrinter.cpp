/*
 * Turns a syntax tree back into a list of lexer pieces that the parser can read again. select()
 * goes through the clauses in the order the parser takes them, and node() and source() go down
 * their trees, each appending to the one output list. What the query wrote is put back as the tree
 * recorded it: brackets, AS, OUTER, sort direction and the number of parentheses. No parentheses
 * are added for precedence, so code that builds or changes a tree must set their counts itself.
 */
#include "engine/accesssql/AccessSqlPrinter.h"

namespace {

using Piece = AccessSqlScanner::Piece;
using Pieces = QList<Piece>;
using Node = AccessExpressionNode;

Piece word(const QString &text) { return {Piece::Word, text}; }
// The bracket mark must go with the name: [Order] without it would be read as the clause word
// ORDER.
Piece name(const QString &text, bool bracketed) { return {Piece::Word, text, bracketed}; }
Piece symbol(const char *text) { return {Piece::Symbol, QLatin1String(text)}; }

void select(Pieces &out, const AccessSelect &query);

void node(Pieces &out, const Node &n)
{
    for (int i = 0; i < n.parentheses; ++i)
        out.append(symbol("("));
    // NOT stands before BETWEEN, IN and LIKE but after IS, as in A NOT LIKE B and A IS NOT NULL,
    // so each case calls this at its own place.
    const auto negation = [&] {
        if (n.negated)
            out.append(word(QStringLiteral("NOT")));
    };
    switch (n.kind) {
    case Node::Number: out.append({Piece::Number, n.text}); break;
    case Node::Text: out.append({Piece::Text, n.text}); break;
    case Node::Date: out.append({Piece::Date, n.text}); break;
    // A node made without a spelling falls back on its value: a text of 1 gives True, any other
    // gives False.
    case Node::Boolean: out.append(word(n.spelling.isEmpty() ? (n.text == QLatin1String("1") ? QStringLiteral("True") : QStringLiteral("False")) : n.spelling)); break;
    case Node::Null: out.append(word(n.spelling.isEmpty() ? QStringLiteral("Null") : n.spelling)); break;
    // The left side that a validation rule leaves out writes nothing, so a comparison of it with 5
    // comes out as > 5.
    case Node::Tested: break;
    case Node::Column: case Node::Star:
        if (!n.qualifier.isEmpty()) {
            out.append(name(n.qualifier, n.qualifierBracketed));
            out.append(symbol("."));
        }
        if (n.kind == Node::Star)
            out.append(symbol("*"));
        else
            out.append(name(n.text, n.bracketed));
        break;
    case Node::Call:
        out.append(word(n.spelling.isEmpty() ? n.text : n.spelling));
        out.append(symbol("("));
        for (qsizetype i = 0; i < n.parts.size(); ++i) {
            if (i > 0)
                out.append(symbol(","));
            node(out, *n.parts[i]);
        }
        out.append(symbol(")"));
        break;
    case Node::Negate:
        out.append(symbol("-"));
        node(out, *n.parts[0]);
        break;
    case Node::Not:
        out.append(word(QStringLiteral("NOT")));
        node(out, *n.parts[0]);
        break;
    case Node::Binary:
        // The sides are written bare. A product whose left side is the sum a + b with a count of
        // zero would give a + b * c, which is read again as a + (b * c); a count of one on the sum
        // keeps it whole.
        node(out, *n.parts[0]);
        // AND or MOD must be a word piece and + or <= a symbol piece; the first character decides,
        // so the text may not be empty.
        out.append(n.text.front().isLetter() ? word(n.text) : Piece{Piece::Symbol, n.text});
        node(out, *n.parts[1]);
        break;
    case Node::Between:
        node(out, *n.parts[0]);
        negation();
        out.append(word(QStringLiteral("BETWEEN")));
        node(out, *n.parts[1]);
        out.append(word(QStringLiteral("AND")));
        node(out, *n.parts[2]);
        break;
    case Node::In:
        node(out, *n.parts[0]);
        negation();
        out.append(word(QStringLiteral("IN")));
        out.append(symbol("("));
        // The values of the list begin at parts[1], as parts[0] is the tested side; with a
        // subquery the statement stands in the parentheses instead.
        if (n.query)
            select(out, *n.query);
        for (qsizetype i = 1; i < n.parts.size(); ++i) {
            if (i > 1)
                out.append(symbol(","));
            node(out, *n.parts[i]);
        }
        out.append(symbol(")"));
        break;
    case Node::Like:
        node(out, *n.parts[0]);
        negation();
        out.append(word(QStringLiteral("LIKE")));
        node(out, *n.parts[1]);
        break;
    case Node::IsNull:
        node(out, *n.parts[0]);
        out.append(word(QStringLiteral("IS")));
        negation();
        out.append(word(QStringLiteral("NULL")));
        break;
    case Node::Exists:
        out.append(word(QStringLiteral("EXISTS")));
        // These belong to EXISTS itself; the node's own count goes round the whole term.
        out.append(symbol("("));
        select(out, *n.query);
        out.append(symbol(")"));
        break;
    // No parentheses are written here, so they must come from the node's count, which has to be at
    // least one for a subquery used as a value.
    case Node::Subquery: select(out, *n.query); break;
    }
    for (int i = 0; i < n.parentheses; ++i)
        out.append(symbol(")"));
}

void source(Pieces &out, const AccessSource &s)
{
    for (int i = 0; i < s.parentheses; ++i)
        out.append(symbol("("));
    if (s.kind == AccessSource::Table) {
        out.append(name(s.name, s.nameBracketed));
        if (s.aliasAfterAs)
            out.append(word(QStringLiteral("AS")));
        if (!s.alias.isEmpty())
            out.append(name(s.alias, s.aliasBracketed));
    } else {
        source(out, *s.left);
        // Read by join kind, so the order must be that of AccessSource's kinds.
        static const char *const kinds[] = {"INNER", "LEFT", "RIGHT"};
        out.append(word(QLatin1String(kinds[s.join])));
        if (s.outerWritten)
            out.append(word(QStringLiteral("OUTER")));
        out.append(word(QStringLiteral("JOIN")));
        // A join on the right needs its own count of parentheses, as the parser reads only a table
        // or a parenthesised source there.
        source(out, *s.right);
        out.append(word(QStringLiteral("ON")));
        node(out, *s.on.node);
    }
    for (int i = 0; i < s.parentheses; ++i)
        out.append(symbol(")"));
}

void list(Pieces &out, const QList<AccessClauseExpression> &expressions)
{
    for (qsizetype i = 0; i < expressions.size(); ++i) {
        if (i > 0)
            out.append(symbol(","));
        node(out, *expressions[i].node);
    }
}

void select(Pieces &out, const AccessSelect &query)
{
    out.append(word(QStringLiteral("SELECT")));
    if (query.quantifier == AccessSelect::Distinct)
        out.append(word(QStringLiteral("DISTINCT")));
    else if (query.quantifier == AccessSelect::DistinctRow)
        out.append(word(QStringLiteral("DISTINCTROW")));
    if (!query.top.isEmpty()) {
        out.append(word(QStringLiteral("TOP")));
        out.append({Piece::Number, query.top});
    }
    for (qsizetype i = 0; i < query.items.size(); ++i) {
        if (i > 0)
            out.append(symbol(","));
        node(out, *query.items[i].value.node);
        if (!query.items[i].alias.isEmpty()) {
            out.append(word(QStringLiteral("AS")));
            out.append(name(query.items[i].alias, query.items[i].aliasBracketed));
        }
    }
    if (!query.from.isEmpty()) {
        out.append(word(QStringLiteral("FROM")));
        for (qsizetype i = 0; i < query.from.size(); ++i) {
            if (i > 0)
                out.append(symbol(","));
            source(out, *query.from[i]);
        }
    }
    if (query.where.node) {
        out.append(word(QStringLiteral("WHERE")));
        node(out, *query.where.node);
    }
    if (!query.groupBy.isEmpty()) {
        out.append(word(QStringLiteral("GROUP")));
        out.append(word(QStringLiteral("BY")));
        list(out, query.groupBy);
    }
    if (query.having.node) {
        out.append(word(QStringLiteral("HAVING")));
        node(out, *query.having.node);
    }
    if (!query.orderBy.isEmpty()) {
        out.append(word(QStringLiteral("ORDER")));
        out.append(word(QStringLiteral("BY")));
        for (qsizetype i = 0; i < query.orderBy.size(); ++i) {
            if (i > 0)
                out.append(symbol(","));
            node(out, *query.orderBy[i].value.node);
            // Unwritten adds no word, so a term without ASC or DESC does not gain one.
            if (query.orderBy[i].direction != AccessOrderTerm::Unwritten)
                out.append(word(query.orderBy[i].direction == AccessOrderTerm::Ascending ? QStringLiteral("ASC")
                                                                                        : QStringLiteral("DESC")));
        }
    }
}

} // namespace

QList<AccessSqlScanner::Piece> AccessSqlPrinter::pieces(const AccessSelect &query)
{
    Pieces out;
    select(out, query);
    return out;
}

QList<AccessSqlScanner::Piece> AccessSqlPrinter::pieces(const AccessExpressionNode &n)
{
    Pieces out;
    node(out, n);
    return out;
}
