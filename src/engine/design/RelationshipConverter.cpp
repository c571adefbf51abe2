/*
 * Carries the source's relationships over as foreign keys and its saved queries as views, and
 * collects the reason for what it leaves out. dropViews belongs before the run's tables are made,
 * ConvRelationships after they have their rows; the latter deals with the keys first and then
 * hands the same result to convertQueries. Both paths through the queries start from translations,
 * whose list is indexed as the queries are and which marks a query that cannot be a view by its
 * notConverted text. A server's refusal comes back as text, not as a failure, so the loops go on
 * with the next statement.
 */
#include "engine/design/RelationshipConverter.h"

#include "engine/core/ConversionEvents.h"
#include "engine/design/DesignCatalogue.h"
#include "engine/accesssql/QueryViewTranslator.h"
#include "engine/dialect/SqlDialect.h"
#include "engine/core/StatementTarget.h"
#include "engine/core/StepRunner.h"

namespace {

// NoAction gives an empty text, on which foreignKeyClause writes no ON DELETE or ON UPDATE at all
// and the server's own default holds.
QString actionText(Relationship::Action action)
{
    switch (action) {
    case Relationship::Action::Cascade: return QStringLiteral("CASCADE");
    case Relationship::Action::SetNull: return QStringLiteral("SET NULL");
    case Relationship::Action::NoAction: break;
    }
    return QString();
}

QString describe(const Relationship &relationship)
{
    // One arg call fills all five markers at once, so a name that itself holds %1 is not taken for
    // a marker.
    return QStringLiteral("relationship '%1' of '%2' (%3) to '%4' (%5)")
            .arg(relationship.name, relationship.table, relationship.columns.join(QStringLiteral(", ")),
                 relationship.referencedTable, relationship.referencedColumns.join(QStringLiteral(", ")));
}

// The key of a multi-value, attachment or version-history column's content
// table to its parent, as the source lists it: named after the content table,
// "<parent>_<column>", on the column the parent holds the key in.
bool isContentKey(const Relationship &relationship)
{
    // For a parent Orders with a column Files, relationship and table must both be called
    // Orders_Files, and Files must be the one column on both sides. The size is tested first,
    // since first() needs a list that is not empty.
    return relationship.columns.size() == 1 && relationship.referencedColumns == relationship.columns
            && relationship.name.compare(relationship.table, Qt::CaseInsensitive) == 0
            && relationship.table.compare(relationship.referencedTable + QLatin1Char('_') + relationship.columns.first(),
                                          Qt::CaseInsensitive) == 0;
}

} // namespace

RelationshipConverter::RelationshipConverter(Connection &source, StatementTarget &destination,
                                             ConversionEvents *events, const SqlDialect &dialect)
    : m_source(source), m_destination(destination), m_events(events), m_dialect(dialect) {}

QString RelationshipConverter::name(const QString &sourceName) const
{
    return m_dialect.destinationIdentifier(sourceName);
}

QString RelationshipConverter::foreignKeyStatement(const Relationship &relationship) const
{
    // The clause is the one createClauses uses, so a key reads the same whether it is added later
    // or stands in the create statement.
    return QStringLiteral("ALTER TABLE ") + name(relationship.table) + QStringLiteral(" ADD ")
            + foreignKeyClause(relationship, m_dialect);
}

// Does not check that the two column lists pair up: the callers must have done so, or the
// statement names uneven lists. It takes the dialect as an argument because createClauses calls it
// without a converter.
QString RelationshipConverter::foreignKeyClause(const Relationship &relationship, const SqlDialect &dialect)
{
    const auto name = [&](const QString &sourceName) { return dialect.destinationIdentifier(sourceName); };
    // The constraint's name comes from the relationship's: if the dialect leaves "Customers
    // Orders" as it is, the loop below makes it fk_Customers_Orders.
    QString constraint = QStringLiteral("fk_") + dialect.destinationName(relationship.name);
    for (QChar &c : constraint)
        if (!c.isLetterOrNumber())
            c = u'_';
    // Fitted only now, with the prefix on and the characters replaced, so that the destination's
    // rule judges the name as it will be written.
    constraint = dialect.fittedName(constraint);
    // Each side's columns are looked up under their own table, and both lists keep their order,
    // since the server pairs them by position.
    QStringList columns, referenced;
    for (const QString &column : relationship.columns)
        columns.append(dialect.columnIdentifier(relationship.table, column));
    for (const QString &column : relationship.referencedColumns)
        referenced.append(dialect.columnIdentifier(relationship.referencedTable, column));
    QString sql = QStringLiteral("CONSTRAINT ") + dialect.quoteIdentifier(constraint) + QStringLiteral(" FOREIGN KEY (") + columns.join(QLatin1Char(','))
            + QStringLiteral(") REFERENCES ") + name(relationship.referencedTable) + QStringLiteral(" (")
            + referenced.join(QLatin1Char(',')) + QLatin1Char(')');
    // Cascade on deletion with NoAction on update ends the clause with " ON DELETE CASCADE" and
    // nothing more.
    if (const QString onDelete = actionText(relationship.onDelete); !onDelete.isEmpty())
        sql += QStringLiteral(" ON DELETE ") + onDelete;
    if (const QString onUpdate = actionText(relationship.onUpdate); !onUpdate.isEmpty())
        sql += QStringLiteral(" ON UPDATE ") + onUpdate;
    return sql;
}

// Each relationship runs through the tests below and the first one it fails gives its reason, so
// that found equals created plus the lines of notCreated. Of five, with one not enforced and one
// to a table that was not made, three count as created if the server takes them.
RelationshipsResult RelationshipConverter::ConvRelationships(const QStringList &tablesCreated,
                                                             const VbBoolean &DumpSQLonly, const VbBoolean &DropTable,
                                                             const QStringList &tablesKept)
{
    RelationshipsResult result;
    // A source that keeps no saved queries (or cannot list them) has none to name.
    StepRunner listing;
    listing.run([&] { result.savedQueries = DesignCatalogue::savedQueries(m_source); });
    QList<Relationship> relationships;
    StepRunner reading;
    // A failed read ends the method before any query is converted. readError then tells this apart
    // from a source without relationships, for which found is 0 as well.
    if (!reading.run([&] { relationships = DesignCatalogue::relationships(m_source); })) {
        result.readError = reading.firstFailure();
        return result;
    }
    result.found = int(relationships.size());
    StepRunner handlers;
    for (const Relationship &relationship : std::as_const(relationships)) {
        if (!relationship.enforced) {
            result.notCreated.append(describe(relationship) + QStringLiteral(": Access does not enforce it"));
            continue;
        }
        // The referring table is looked at first, so when both are absent the line names that one.
        // Tables the run merely kept do not count here, though views may read them.
        QString missing;
        for (const QString &table : {relationship.table, relationship.referencedTable})
            if (missing.isEmpty() && !tablesCreated.contains(table, Qt::CaseInsensitive))
                missing = table;
        if (!missing.isEmpty()) {
            result.notCreated.append(describe(relationship)
                                     + QStringLiteral(": table '%1' was not created by this run").arg(missing));
            continue;
        }
        if (isContentKey(relationship) && m_dialect.uniqueIndexesNeedNullFilter()) {
            // The parent's column may hold Nulls, so its unique index leaves
            // them out, and such an index is no key a foreign key may refer
            // to here; the content table keeps its index on the column.
            result.notCreated.append(describe(relationship)
                                     + QStringLiteral(": no foreign key was made, since the parent's column '%1' "
                                                      "has only a unique index that leaves Nulls out, which "
                                                      "this server does not take as a key to refer to")
                                               .arg(relationship.referencedColumns.first()));
            continue;
        }
        // No statement is sent on this path. The test is the same one createClauses applies, so
        // the count matches the keys written there only as long as both go through
        // inCreateStatement.
        if (!m_dialect.designWords().constraintsAfterCreate) {
            // The key stands in its table's create statement (see
            // inCreateStatement), made when the table was.
            if (inCreateStatement(relationship))
                ++result.created;
            else
                result.notCreated.append(describe(relationship) + QStringLiteral(": its columns do not pair up"));
            continue;
        }
        // foreignKeyClause would write lists of different lengths without complaint, so empty or
        // uneven ones stop here.
        if (relationship.columns.isEmpty() || relationship.columns.size() != relationship.referencedColumns.size()) {
            result.notCreated.append(describe(relationship) + QStringLiteral(": its columns do not pair up"));
            continue;
        }
        // When only the script is written, send gives no refusal, and the key counts as created.
        const std::optional<QString> refusal = send(foreignKeyStatement(relationship), DumpSQLonly, handlers);
        if (refusal)
            result.notCreated.append(describe(relationship) + QStringLiteral(": refused by the server: ") + *refusal);
        else
            ++result.created;
    }
    // Runs after the loop, so the script shows the views behind the foreign keys.
    convertQueries(result, tablesCreated + tablesKept, DumpSQLonly, DropTable);
    return result;
}

// Returns one entry for each query, an empty one where nothing was translated, so an index means
// the same in both lists. The reason for a query that becomes no view is written into the caller's
// queries, which is why they are not const.
QList<ViewTranslation> RelationshipConverter::translations(QList<SavedQuery> &queries) const
{
    // Holds the names of all queries, also those of kinds that become no view, so that the column
    // lookup below does not ask for a table's design under a query's name.
    QStringList queryNames;
    for (const SavedQuery &query : std::as_const(queries))
        queryNames.append(query.name);
    // The columns' types tell the expressions what their operators mean; a
    // design that cannot be read leaves them unknown, and such expressions
    // are refused.
    DesignCatalogue design;
    // Both functions hold design and queryNames by reference, so the translator must not be kept
    // beyond this call.
    const QueryViewTranslator translator(m_dialect, queryNames, [&](const QString &table, const QString &column) {
        std::optional<AccessQueryExpression::Type> type;
        StepRunner().run([&] {
            const TableDesign tableDesign = design.designOf(m_source, table);
            if (const ColumnDesign *found = tableDesign.column(column))
                type = AccessQueryExpression::typeOf(found->type);
        });
        return type;
    }, [&](const QString &table) -> std::optional<QStringList> {
        // Only a table's columns are known; a saved query's are not listed.
        if (queryNames.contains(table, Qt::CaseInsensitive))
            return std::nullopt;
        QStringList columns;
        StepRunner().run([&] {
            for (const ColumnDesign &column : design.designOf(m_source, table).columns)
                columns.append(column.name);
        });
        return columns;
    });
    QList<ViewTranslation> translated(queries.size());
    for (qsizetype i = 0; i < queries.size(); ++i) {
        SavedQuery &query = queries[i];
        if (!QueryViewTranslator::viewKind(query.kind)) {
            query.notConverted = QStringLiteral("%1 queries are not converted to views").arg(query.kind);
        } else if (query.sql.isEmpty()) {
            query.notConverted = QStringLiteral("its SQL could not be read");
        } else {
            translated[i] = translator.translate(query);
            if (!translated[i].refusal.isEmpty())
                query.notConverted = QStringLiteral("not translated: ") + translated[i].refusal;
        }
    }
    return translated;
}

// Goes over the pending queries in passes, taking those whose sources are all readable and making
// their own names readable in turn. With a table T, a query A that reads B, and B that reads T,
// the first pass skips A and takes B, the second takes A, and the order is B, A. Queries that read
// each other in a circle are never ready and stay out. readable is a copy, so the caller's list
// does not grow.
QList<qsizetype> RelationshipConverter::viewOrder(const QList<SavedQuery> &queries,
                                                  const QList<ViewTranslation> &translations, QStringList readable)
{
    QList<qsizetype> pending, order;
    for (qsizetype i = 0; i < queries.size(); ++i)
        if (queries[i].notConverted.isEmpty())
            pending.append(i);
    for (bool progress = true; progress;) {
        progress = false;
        for (qsizetype p = 0; p < pending.size(); ++p) {
            const qsizetype i = pending[p];
            bool ready = true;
            for (const QString &source : translations[i].sources)
                ready = ready && readable.contains(source, Qt::CaseInsensitive);
            if (!ready)
                continue;
            // Stepping p back lets the loop's ++p land on the entry that moved into the gap; from
            // 0 it goes to -1 and back to 0, which needs the signed qsizetype.
            pending.removeAt(p--);
            progress = true;
            order.append(i);
            readable.append(queries[i].name);
        }
    }
    return order;
}

// Works on its own list of the queries, so the reasons noted in it are dropped, and convertQueries
// works them out again for the result.
QStringList RelationshipConverter::dropViews(const QStringList &tablesOfRun, const VbBoolean &DumpSQLonly)
{
    QStringList refusals;
    const QString &drop = m_dialect.designWords().dropView;
    // Without a drop statement nothing is removed; convertQueries makes the same test and then
    // looks for views already there.
    if (drop.isEmpty())
        return refusals;
    QList<SavedQuery> queries;
    StepRunner listing;
    listing.run([&] { queries = DesignCatalogue::savedQueries(m_source); });
    const QList<ViewTranslation> translated = translations(queries);
    const QList<qsizetype> order = viewOrder(queries, translated, tablesOfRun);
    StepRunner handlers;
    // Reversed, the order puts readers first: where B, A is the order of creation, A is dropped
    // before the B it reads.
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        const SavedQuery &query = queries[*it];
        const std::optional<QString> refusal = send(drop.arg(name(query.name)), DumpSQLonly, handlers);
        if (refusal)
            refusals.append(QStringLiteral("The view '%1' of saved query '%2' could not be dropped: %3")
                                    .arg(m_dialect.destinationName(query.name), query.name, *refusal));
    }
    return refusals;
}

// Goes in passes as viewOrder does, but a name becomes readable only once its view is there. That
// keeps queries that read a refused view pending, so they are named at the end instead of being
// sent in vain.
void RelationshipConverter::convertQueries(RelationshipsResult &result, const QStringList &tablesThere,
                                           const VbBoolean &DumpSQLonly, const VbBoolean &DropTable)
{
    const QList<ViewTranslation> translated = translations(result.savedQueries);
    QList<qsizetype> pending;
    for (qsizetype i = 0; i < result.savedQueries.size(); ++i)
        if (result.savedQueries[i].notConverted.isEmpty())
            pending.append(i);
    QStringList readable = tablesThere;
    // Gives the first source that is not there yet, or an empty text when all are. It sees
    // readable by reference, so views added in the loop count at once.
    const auto missingSource = [&](qsizetype i) {
        for (const QString &source : std::as_const(translated[i].sources))
            if (!readable.contains(source, Qt::CaseInsensitive))
                return source;
        return QString();
    };
    // What the run did not drop may be there: it is kept, as a kept table is.
    const bool dropped = isTrue(DropTable) && !m_dialect.designWords().dropView.isEmpty();
    StepRunner handlers;
    for (bool progress = true; progress;) {
        progress = false;
        for (qsizetype p = 0; p < pending.size(); ++p) {
            const qsizetype i = pending[p];
            if (!missingSource(i).isEmpty())
                continue;
            pending.removeAt(p--);
            progress = true;
            SavedQuery &query = result.savedQueries[i];
            const QString sql = QStringLiteral("CREATE VIEW ") + name(query.name) + QStringLiteral(" AS ")
                    + translated[i].select;
            std::optional<QString> refusal;
            // Asks for the columns under the view's name; at least one means that something of
            // that name exists and is kept. No answer counts as not there, and CREATE VIEW then
            // brings out any clash.
            if (!isTrue(DumpSQLonly) && !dropped) {
                const std::optional<QStringList> there =
                        m_destination.queryColumn(m_dialect.tableColumnsQuery(m_dialect.destinationName(query.name)));
                query.kept = there && !there->isEmpty();
            }
            if (!isTrue(DumpSQLonly) && !query.kept)
                refusal = m_destination.execute(sql);
            const QString &separator = m_dialect.designWords().batchSeparator;
            // The view closes its batch's turn by opening its own; nothing
            // but another view follows it.
            QString shown = separator.isEmpty() ? sql : separator + QStringLiteral("\r\n") + sql;
            // The events get the statement whether it ran, was refused or was passed over for a
            // kept view. The separator is only in this text, not in what was executed.
            if (m_events)
                handlers.run([&] { m_events->ExecuteInfo(shown); });
            if (refusal) {
                query.notConverted = QStringLiteral("refused by the server: ") + *refusal;
                continue;
            }
            // A kept view can be read like a new one, so it joins the list too. Its leftOut stays
            // unset, since the translation of this run is not what stands there.
            readable.append(query.name);
            if (query.kept) {
                ++result.viewsKept;
                continue;
            }
            query.leftOut = translated[i].leftOut;
            ++result.viewsCreated;
        }
    }
    // The last pass took nothing, so each query still pending lacks a source. Of two that read
    // each other, each one's line names the other.
    for (const qsizetype i : std::as_const(pending))
        result.savedQueries[i].notConverted =
                QStringLiteral("it reads '%1', which this run did not create").arg(missingSource(i));
}

// The text is shown after it was executed, also when the server refused it. sql is a copy of its
// own, so nothing a handler does to it reaches the server or the caller.
std::optional<QString> RelationshipConverter::send(QString sql, const VbBoolean &DumpSQLonly, StepRunner &handlers)
{
    std::optional<QString> refusal;
    if (!isTrue(DumpSQLonly))
        refusal = m_destination.execute(sql);
    if (m_events)
        handlers.run([&] { m_events->ExecuteInfo(sql); });
    return refusal;
}

// Shared by createClauses, which writes the keys, and ConvRelationships, which counts them; a
// change here alters both together.
bool RelationshipConverter::inCreateStatement(const Relationship &relationship)
{
    return relationship.enforced && !relationship.columns.isEmpty()
            && relationship.columns.size() == relationship.referencedColumns.size();
}

// Each clause opens with its own comma, so the text can follow the column definitions directly,
// and it is empty when the table has no key to carry. A relationship to a table outside the run is
// skipped here and named by ConvRelationships.
QString RelationshipConverter::createClauses(const QList<Relationship> &relationships, const QString &sTableName,
                                             const QStringList &tablesOfRun, const SqlDialect &dialect)
{
    QString clauses;
    for (const Relationship &relationship : relationships) {
        if (relationship.table.compare(sTableName, Qt::CaseInsensitive) != 0 || !inCreateStatement(relationship)
            || !tablesOfRun.contains(relationship.referencedTable, Qt::CaseInsensitive))
            continue;
        clauses += QStringLiteral(" ,  ") + foreignKeyClause(relationship, dialect);
    }
    return clauses;
}
