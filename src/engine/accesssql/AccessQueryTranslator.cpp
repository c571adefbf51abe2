// The statement is parsed whole into the tree (AccessSelectParser) and the
// tree written node by node: every name by the dialect's quoting, always;
// every literal by its literal writer; an expression with operators or
// functions other than the aggregates by AccessQueryExpression, with its
// types, any other by AccessPlainExpression. Nothing of the source's text is
// copied through.
#include "engine/accesssql/AccessQueryTranslator.h"

#include "engine/accesssql/AccessColumnNames.h"
#include "engine/accesssql/AccessPlainExpression.h"
#include "engine/accesssql/AccessSelectParser.h"
#include "engine/accesssql/AccessSqlScanner.h"
#include "engine/dialect/DestinationNames.h"
#include "engine/dialect/SqlDialect.h"

#include <QHash>

#include <algorithm>

namespace {

using Piece = AccessSqlScanner::Piece;
using Node = AccessExpressionNode;
using Type = AccessQueryExpression::Type;

// The words of statements the translator does not write, refused by name.
QString untranslatedWord(const QList<Piece> &pieces)
{
    // The text is searched piece by piece, so the word that stands first in it is the one named: a
    // text with INTO before UNION is refused for INTO. A subquery's words are found too, as the
    // pieces are one flat list.
    static const char *const words[] = {"UNION", "PARAMETERS", "TRANSFORM", "PIVOT", "INTO", "XOR", "EQV"};
    for (const Piece &piece : pieces)
        for (const char *word : words)
            if (piece.isWord(word))
                return QStringLiteral("%1 is not translated").arg(QLatin1String(word));
    return QString();
}

// The tables and saved queries a statement reads, in the order it names
// them (its subqueries' too), and the aliases it gives them.
class SourceCollector
{
public:
    // Each table stands here once, compared without case and in the spelling met first: Orders and
    // ORDERS in one statement leave Orders alone.
    QStringList sources;
    QHash<QString, QString> aliases; // by the alias in lower case

    // Walks the select list before the FROM clause, so the tables of a subquery in a column come
    // first: SELECT (SELECT Max(X) FROM B) FROM A gives B, then A. WHERE and HAVING may be
    // missing, which node() takes as a null pointer.
    void select(const AccessSelect &query)
    {
        for (const AccessSelectItem &item : query.items)
            node(item.value.node);
        for (const AccessSourcePtr &source : query.from)
            from(*source);
        node(query.where.node);
        for (const AccessClauseExpression &term : query.groupBy)
            node(term.node);
        node(query.having.node);
        for (const AccessOrderTerm &term : query.orderBy)
            node(term.value.node);
    }

private:
    void from(const AccessSource &source)
    {
        if (source.kind == AccessSource::Join) {
            from(*source.left);
            from(*source.right);
            // The condition may hold a subquery with tables of its own.
            node(source.on.node);
            return;
        }
        if (!sources.contains(source.name, Qt::CaseInsensitive))
            sources.append(source.name);
        if (!source.alias.isEmpty())
            aliases.insert(source.alias.toLower(), source.name);
    }

    void node(const AccessExpressionNodePtr &n)
    {
        if (!n)
            return;
        if (n->query)
            select(*n->query);
        for (const AccessExpressionNodePtr &part : n->parts)
            node(part);
    }
};

// Writes one statement and its subqueries into the dialect. It keeps references to the dialect,
// the column types and the collected sources, so these must outlive it, and SourceCollector must
// have finished before typeOf() is asked.
class StatementWriter
{
public:
    StatementWriter(const SqlDialect &dialect, const AccessQueryTranslator::ColumnTypes &columnTypes,
                    const SourceCollector &read)
        : m_dialect(dialect), m_columnTypes(columnTypes), m_read(read)
    {
        // These functions hold this, so a copy of the writer would still call into the first one;
        // translate() makes one writer and uses it in place.
        m_columns.sqlOf = [this](const QString &qualifier, const QString &column) {
            const QString name = identifier(column);
            return qualifier.isEmpty() ? name : identifier(qualifier) + u'.' + name;
        };
        m_columns.typeOf = [this](const QString &qualifier, const QString &column) { return typeOf(qualifier, column); };
        // A subquery is written by the same select(), but not as the top: it gets no column names
        // and reports no ORDER BY left out.
        m_columns.subquerySql = [this](const AccessSelect &query) { return select(query, false, nullptr); };
    }

    // The statement in the dialect. At the top, names are the view's
    // columns' (the names Access gives clashing ones) and an ORDER BY
    // without TOP is left out, which leftOut then says.
    QString select(const AccessSelect &query, bool top, const QStringList *names, QString *leftOut = nullptr) const
    {
        const SqlDialect::DesignWords &words = m_dialect.designWords();
        QString sql = QStringLiteral("SELECT");
        if (query.quantifier == AccessSelect::Distinct)
            sql += QStringLiteral(" DISTINCT");
        // A destination takes its row limit here, after SELECT, or at the end of the statement,
        // and the template that is set decides. A space is added here and the template's own are
        // trimmed; the limit template at the end is appended as it stands, so it must bring its
        // own space.
        if (!query.top.isEmpty() && !words.topClause.isEmpty())
            sql += u' ' + words.topClause.arg(query.top).trimmed();
        QStringList items;
        for (qsizetype i = 0; i < query.items.size(); ++i) {
            const AccessSelectItem &item = query.items[i];
            QString written = item.value.node->kind == Node::Star
                    ? (item.value.node->qualifier.isEmpty() ? QStringLiteral("*") : identifier(item.value.node->qualifier) + QStringLiteral(".*"))
                    : expression(item.value, false);
            // The query's own alias comes before the name worked out by outputNames(). An empty
            // name there belongs to a star, which can take no AS.
            if (!item.alias.isEmpty())
                written += QStringLiteral(" AS ") + identifier(item.alias);
            else if (names && i < names->size() && !names->at(i).isEmpty())
                written += QStringLiteral(" AS ") + identifier(names->at(i));
            items.append(written);
        }
        sql += u' ' + items.join(QStringLiteral(", "));
        if (!query.from.isEmpty()) {
            QStringList sources;
            for (const AccessSourcePtr &source : query.from)
                sources.append(from(*source));
            sql += QStringLiteral(" FROM ") + sources.join(QStringLiteral(", "));
        }
        if (query.where.node)
            sql += QStringLiteral(" WHERE ") + expression(query.where, true);
        if (!query.groupBy.isEmpty())
            sql += QStringLiteral(" GROUP BY ") + list(query.groupBy);
        if (query.having.node)
            sql += QStringLiteral(" HAVING ") + expression(query.having, true);
        if (!query.orderBy.isEmpty()) {
            // With TOP the order decides which rows are kept, so it is written: TOP 5 with ORDER
            // BY Price DESC must give the dearest rows. Without TOP it decides only their
            // sequence.
            if (query.top.isEmpty()) {
                // A view has no order of its own; its readers give one. A
                // subquery's order without TOP changes none of its rows.
                if (top && leftOut)
                    *leftOut = QStringLiteral("its ORDER BY, since a view keeps no order");
            } else {
                QStringList terms;
                for (const AccessOrderTerm &term : query.orderBy)
                    terms.append(expression(term.value, false)
                                 + (term.direction == AccessOrderTerm::Descending  ? QStringLiteral(" DESC")
                                    : term.direction == AccessOrderTerm::Ascending ? QStringLiteral(" ASC")
                                                                                   : QString()));
                sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
            }
        }
        if (!query.top.isEmpty() && !words.limitClause.isEmpty())
            sql += words.limitClause.arg(query.top);
        return sql;
    }

private:
    // Tables, aliases and columns are all written through here, so that a name and the references
    // to it get the same renaming, case and quoting. names() may be null, and then no column
    // counts as renamed.
    QString identifier(const QString &name) const
    {
        // A column renamed where it met another of its table is not known
        // here by its table.
        if (m_dialect.names() && m_dialect.names()->hasRenamedColumn(name))
            throw Untranslatable(QStringLiteral("it reads a column '%1', which a table names otherwise on the "
                                                "destination, where it would meet another of its columns")
                                         .arg(name));
        return m_dialect.quotedIdentifier(m_dialect.destinationName(name));
    }

    Type typeOf(const QString &qualifier, const QString &column) const
    {
        if (!m_columnTypes)
            return Type::Unknown;
        // A qualifier may be an alias or the table itself. With FROM Orders AS o, o.Total is asked
        // as column Total of Orders; a qualifier that is no alias is taken as the table's name.
        if (!qualifier.isEmpty())
            return m_columnTypes(m_read.aliases.value(qualifier.toLower(), qualifier), column).value_or(Type::Unknown);
        // A column without its table is the one table's of the query that has it.
        std::optional<Type> found;
        // Two tables that both have the column leave its owner open, so the type is given only for
        // a count of one. The sources include the subqueries' tables, so a column found in the
        // outer table and in a subquery's table is Unknown as well.
        int tables = 0;
        for (const QString &source : m_read.sources) {
            if (const std::optional<Type> type = m_columnTypes(source, column)) {
                found = type;
                ++tables;
            }
        }
        return tables == 1 ? *found : Type::Unknown;
    }

    // Both writers end in one form of refusal here: the typed one returns nothing and fills why,
    // the plain one throws, and either becomes an Untranslatable error that quotes the Access
    // text. For a clause of the outer statement translate() catches it.
    QString expression(const AccessClauseExpression &expression, bool condition) const
    {
        QString why;
        std::optional<QString> sql;
        if (AccessPlainExpression::needsTypes(*expression.node)) {
            sql = condition ? AccessQueryExpression::condition(*expression.node, m_columns, m_dialect, &why)
                            : AccessQueryExpression::value(*expression.node, m_columns, m_dialect, &why);
        } else {
            try {
                sql = AccessPlainExpression::write(*expression.node, m_columns, m_dialect);
            } catch (const Untranslatable &error) {
                why = QString::fromStdString(error.what());
            }
        }
        if (!sql)
            throw Untranslatable(QStringLiteral("its expression %1 uses %2").arg(expression.access, why));
        return *sql;
    }

    QString list(const QList<AccessClauseExpression> &expressions) const
    {
        QStringList written;
        for (const AccessClauseExpression &e : expressions)
            written.append(expression(e, false));
        return written.join(QStringLiteral(", "));
    }

    QString from(const AccessSource &source) const
    {
        QString sql;
        if (source.kind == AccessSource::Table) {
            sql = identifier(source.name);
            if (!source.alias.isEmpty())
                sql += (source.aliasAfterAs ? QStringLiteral(" AS ") : QStringLiteral(" ")) + identifier(source.alias);
        } else {
            // Both arrays are read with the join kind as index, so their order must be that of
            // AccessSource's kinds. Inner has the same text in both, as it takes no OUTER.
            static const char *const joins[] = {" INNER JOIN ", " LEFT JOIN ", " RIGHT JOIN "};
            static const char *const outerJoins[] = {" INNER JOIN ", " LEFT OUTER JOIN ", " RIGHT OUTER JOIN "};
            sql = from(*source.left) + QLatin1String((source.outerWritten ? outerJoins : joins)[source.join])
                    + from(*source.right) + QStringLiteral(" ON ") + expression(source.on, true);
        }
        // The parentheses of the FROM clause are kept as counted, since they show which join is
        // done first: ((A INNER JOIN B ON x) LEFT JOIN C ON y) holds a count of one on the inner
        // join and one on the outer.
        for (int i = 0; i < source.parentheses; ++i)
            sql = u'(' + sql + u')';
        return sql;
    }

    const SqlDialect &m_dialect;
    const AccessQueryTranslator::ColumnTypes &m_columnTypes;
    const SourceCollector &m_read;
    AccessQueryExpression::Columns m_columns;
};

// The names the view's columns take, as AccessColumnNames gives them; a
// refusal as an Untranslatable error.
QStringList outputNames(const AccessSelect &query, const QStringList &sources, const SqlDialect &dialect)
{
    QList<AccessColumnNames::Column> columns;
    QList<qsizetype> places;
    for (qsizetype i = 0; i < query.items.size(); ++i) {
        const AccessSelectItem &item = query.items[i];
        const Node &node = *item.value.node;
        AccessColumnNames::Column column;
        if (!item.alias.isEmpty()) {
            column.alias = item.alias;
        } else if (node.kind == Node::Column && node.parentheses == 0) {
            column.qualifier = node.qualifier;
            column.column = node.text;
        } else if (node.kind == Node::Star) {
            // The columns behind a star are not known here, so it is taken only as the sole item
            // of a query with no more than one collected source.
            if (query.items.size() > 1 || sources.size() > 1)
                throw Untranslatable(QStringLiteral("its * beside other columns may give two columns one name"));
            continue;
        } else {
            throw Untranslatable(QStringLiteral("a column of it has no name (an expression without AS)"));
        }
        columns.append(column);
        places.append(i);
    }
    const AccessColumnNames::Result named = AccessColumnNames::of(columns, dialect);
    if (!named.refusal.isEmpty())
        throw Untranslatable(named.refusal);
    // Begins as one empty text for each item. A lone star leaves its place empty, and select()
    // then writes no AS for it.
    QStringList names(query.items.size());
    for (qsizetype k = 0; k < places.size(); ++k)
        names[places[k]] = named.names[k];
    return names;
}

} // namespace

// Takes the pieces by value, since closing semicolons are cut from its own list. The checks come
// before the parser so that the reason names the cause, such as a second statement, and not just
// the piece where reading stopped.
AccessSelectPtr AccessQueryTranslator::parse(QList<Piece> pieces, QString *why)
{
    const auto refuse = [&](const QString &reason) {
        if (why)
            *why = reason;
        return AccessSelectPtr();
    };
    while (!pieces.isEmpty() && pieces.last().isSymbol(";"))
        pieces.removeLast();
    // Access runs one statement per query; a ';' before the end would start
    // a second statement on the destination.
    if (std::any_of(pieces.cbegin(), pieces.cend(), [](const Piece &piece) { return piece.isSymbol(";"); }))
        return refuse(QStringLiteral("its text holds a ';' before its end, which would start a second statement"));
    // Asked before the test for SELECT, because a text that declares parameters begins with this
    // word and would otherwise be refused only as no select query.
    if (!pieces.isEmpty() && pieces.first().isWord("PARAMETERS"))
        return refuse(QStringLiteral("it asks for parameters, which a view cannot"));
    if (pieces.isEmpty() || !pieces.first().isWord("SELECT"))
        return refuse(QStringLiteral("it is not a select query"));
    if (const QString word = untranslatedWord(pieces); !word.isEmpty())
        return refuse(word);
    try {
        return AccessSelectParser::parse(pieces);
    } catch (const Untranslatable &error) {
        return refuse(QString::fromStdString(error.what()));
    }
}

ViewTranslation AccessQueryTranslator::translate(const QString &accessSql, bool namesItsColumns) const
{
    ViewTranslation result;
    const QList<Piece> pieces = AccessSqlScanner::scanStrictly(accessSql, &result.refusal);
    if (!result.refusal.isEmpty())
        return result;
    const AccessSelectPtr query = parse(pieces, &result.refusal);
    return query ? translate(*query, namesItsColumns) : result;
}

ViewTranslation AccessQueryTranslator::translate(const AccessSelect &query, bool namesItsColumns) const
{
    ViewTranslation result;
    try {
        // The sources and aliases must be complete before anything is written: a column in the
        // select list may get its type from a table named only later, in FROM.
        SourceCollector read;
        read.select(query);
        const QStringList names = namesItsColumns ? outputNames(query, read.sources, m_dialect) : QStringList();
        // Over one table DISTINCTROW removes no rows, so it is let through and the writer puts no
        // word for it.
        if (query.quantifier == AccessSelect::DistinctRow && read.sources.size() > 1)
            throw Untranslatable(QStringLiteral("DISTINCTROW over more than one table is not translated"));
        const StatementWriter writer(m_dialect, m_columnTypes, read);
        result.select = writer.select(query, true, &names, &result.leftOut);
        result.sources = read.sources;
    } catch (const Untranslatable &error) {
        // Starts afresh, so that a refused result carries its reason and nothing else.
        result = ViewTranslation();
        result.refusal = QString::fromStdString(error.what());
    }
    return result;
}
