// The source is read first, through the same query the conversion reads it
// with, so that its columns and their types are known; the server is then
// asked for those columns by name, each selected so that it arrives exact.
#include "engine/verify/TableVerifier.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/DbError.h"
#include "connectivity/access/Provider.h"
#include "connectivity/access/Recordset.h"
#include "connectivity/access/SourceQuery.h"
#include "engine/verify/CanonicalValue.h"
#include "engine/core/EventPump.h"
#include "engine/verify/RowDigest.h"
#include "engine/dialect/SqlDialect.h"

#include <QHash>

namespace {

// Pending window events are let through every so many rows, so that Cancel
// reaches a long verification.
constexpr qint64 rowsBetweenEvents = 256;

// A row as both sides are compared: each value in its canonical form, by
// the source column's type.
void canonicalRow(QByteArray &row, const QVariantList &values, const QList<int> &types, bool signedZero)
{
    row.clear();
    // Stops at the shorter of the two lists, so a row with fewer values than types gives shorter
    // bytes and not an index out of range.
    for (qsizetype i = 0; i < types.size() && i < values.size(); ++i)
        CanonicalValue::append(row, values.at(i), types[i], signedZero);
}

// The same form for the record a source recordset stands on; types must hold an entry for each
// field, as it is indexed without a check.
void canonicalRow(QByteArray &row, Fields &fields, const QList<int> &types, bool signedZero)
{
    row.clear();
    for (int i = 0; i < fields.count(); ++i)
        CanonicalValue::append(row, fields.item(i).value(), types[i], signedZero);
}

} // namespace

TableVerifier::TableVerifier(Connection &source, Connection &destination, EventPump &pump,
                             const VbBoolean &endProgress, const SqlDialect &dialect)
    : m_source(source), m_destination(destination), m_pump(pump), m_endProgress(endProgress), m_dialect(dialect)
{
}

// Columns are listed in the order of the source's fields, which is what lets the type at position
// i describe the value at position i of each server row.
QString TableVerifier::readBackQuery(const Fields &fields, const QString &sTableName, const SqlDialect &dialect)
{
    QStringList columns;
    for (int i = 0; i < fields.count(); ++i)
        columns.append(dialect.exactReadExpression(dialect.columnIdentifier(sTableName, fields.item(i).name()),
                                                   fields.item(i).type()));
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
            + dialect.destinationIdentifier(sTableName);
}

// On false the digest holds only the rows read up to the cancel and must not be compared.
bool TableVerifier::readServer(const QString &query, const QList<int> &types, RowDigest &digest)
{
    std::unique_ptr<RowStream> stream = m_destination.stream(query);
    QVariantList values;
    QByteArray row;
    while (stream->fetch(values)) {
        // Both sides are written with the destination's rule for negative zero, so a -0 the server
        // cannot keep is folded to 0 in the source row as well.
        canonicalRow(row, values, types, m_dialect.keepsNegativeZero());
        digest.add(row);
        if (digest.rows() % rowsBetweenEvents == 0)
            m_pump.processPendingEvents();
        // The flag is tested after each row, though events are let through only at rows 256, 512
        // and so on.
        if (isTrue(m_endProgress))
            return false;
    }
    return true;
}

QString TableVerifier::firstMissingRow(const QString &sTableName, const QString &query, const QList<int> &types,
                                       const std::vector<bool> &differing)
{
    // Beyond this many rows in the differing buckets the search is not cheap any more.
    constexpr qsizetype rowsToHold = 100000;
    try {
        // How many server rows have each hash, for rows in differing buckets only. Counts are
        // needed because a table may hold the same row more than once.
        QHash<quint64, qint64> serverRows;
        qsizetype held = 0;
        {
            std::unique_ptr<RowStream> stream = m_destination.stream(query);
            QVariantList values;
            QByteArray row;
            while (stream->fetch(values)) {
                canonicalRow(row, values, types, m_dialect.keepsNegativeZero());
                const RowDigest::RowHash hash = RowDigest::hashOf(row);
                // A bucket whose count and sum agree is taken to hold the same rows on both sides,
                // so its rows need no room here.
                if (!differing[hash.bucket])
                    continue;
                ++serverRows[hash.value];
                // Row 100001 in the differing buckets, or a cancel, ends the search without a
                // name; the differences already counted are not affected.
                if (++held > rowsToHold || isTrue(m_endProgress))
                    return QString();
            }
        }
        Recordset rows;
        rows.setCursorLocation(Ado::adUseClient);
        rows.open(SourceQuery::selectAll(sTableName), m_source);
        Fields &fields = rows.fields();
        QByteArray row;
        while (!rows.eof() && !isTrue(m_endProgress)) {
            canonicalRow(row, fields, types, m_dialect.keepsNegativeZero());
            const RowDigest::RowHash hash = RowDigest::hashOf(row);
            if (differing[hash.bucket]) {
                // A hash the server never gave is inserted here with count 0, so an absent row and
                // one whose copies are used up take the same path.
                qint64 &count = serverRows[hash.value];
                if (count == 0) {
                    const Field &first = fields.item(0);
                    return first.name() + QStringLiteral(" = ")
                            + (first.value().isNull() ? QStringLiteral("Null") : first.value().toString().left(60));
                }
                // Each source row uses up one server copy. With a row three times in the source
                // and twice on the server, the count goes 2, 1, 0 and the third is reported
                // missing.
                --count;
            }
            rows.moveNext();
        }
    } catch (const DbError &) {
        // The counts stand without it.
    }
    return QString();
}

// The source is opened just for its column names and types, and closed before the server is read.
// A cancel, a table without columns and a read error all give nothing, so the caller cannot tell
// them apart.
std::optional<RowDigest> TableVerifier::serverDigest(const QString &sTableName)
{
    try {
        Recordset rows;
        rows.setCursorLocation(Ado::adUseClient);
        rows.open(SourceQuery::selectAll(sTableName), m_source);
        QList<int> types;
        for (int i = 0; i < rows.fields().count(); ++i)
            types.append(rows.fields().item(i).type());
        const QString query = readBackQuery(rows.fields(), sTableName, m_dialect);
        rows.close();
        RowDigest digest;
        // Tested before reading, since a query without columns could not be run.
        if (types.isEmpty() || !readServer(query, types, digest))
            return std::nullopt;
        return digest;
    } catch (const DbError &) {
        return std::nullopt;
    }
}

// Runs in three stages: digest the source, digest the server, compare. The result starts as
// NotChecked, so a return on cancel needs no state set, and the row counts are filled in only once
// both sides were read to their end.
TableVerification TableVerifier::verify(const QString &sTableName, const RowDigest *alreadyThere)
{
    TableVerification verification;
    RowDigest sourceDigest;
    RowDigest serverDigest;
    QList<int> types;
    QString query;
    const auto cancelled = [&](qint64 rows) {
        if (rows % rowsBetweenEvents == 0)
            m_pump.processPendingEvents();
        return isTrue(m_endProgress);
    };

    try {
        Recordset rows;
        rows.setCursorLocation(Ado::adUseClient);
        rows.open(SourceQuery::selectAll(sTableName), m_source);
        // Bound once and read again after each moveNext(), so it gives the values of the record
        // the recordset then stands on.
        Fields &fields = rows.fields();
        for (int i = 0; i < fields.count(); ++i)
            types.append(fields.item(i).type());
        query = readBackQuery(fields, sTableName, m_dialect);
        QByteArray row;
        while (!rows.eof()) {
            canonicalRow(row, fields, types, m_dialect.keepsNegativeZero());
            sourceDigest.add(row);
            if (cancelled(sourceDigest.rows()))
                return verification;
            rows.moveNext();
        }
        // What the source promised, not only what it gave: a read that
        // comes up short on both passes would otherwise compare equal.
        const qint64 promised = rows.recordCount();
        rows.close();
        // If 1000 rows were promised and 990 read, the table is Unreadable. A count at or below
        // the rows read passes.
        if (sourceDigest.rows() < promised) {
            verification.state = TableVerification::State::Unreadable;
            verification.error = QStringLiteral("the source table's definition counts %1 rows, but only %2 could be "
                                                "read again")
                                         .arg(promised)
                                         .arg(sourceDigest.rows());
            return verification;
        }
    } catch (const DbError &error) {
        verification.state = TableVerification::State::Unreadable;
        verification.error = QStringLiteral("the source table could not be read again: ") + error.description();
        return verification;
    }

    // Without columns there is no value to compare and no query to send, so the table counts as
    // verified with both row counts left at 0.
    if (types.isEmpty()) {
        verification.state = TableVerification::State::Verified;
        return verification;
    }
    try {
        if (!readServer(query, types, serverDigest))
            return verification;
    } catch (const DbError &error) {
        verification.state = TableVerification::State::Unreadable;
        verification.error = QStringLiteral("the server's copy could not be read: ") + error.description();
        return verification;
    }

    verification.sourceRows = sourceDigest.rows();
    // A copy, so that the rows already on the server can be added for the comparison while
    // sourceRows keeps counting the source alone.
    RowDigest expected = sourceDigest;
    if (alreadyThere)
        expected.add(*alreadyThere);
    // With 150 rows on the server and 50 of them there before the load, 100 are reported.
    verification.serverRows = serverDigest.rows() - (alreadyThere ? alreadyThere->rows() : 0);
    const RowDigest::Difference difference = expected.compare(serverDigest);
    verification.rowsMissing = difference.onlyHere;
    verification.rowsExtra = difference.onlyThere;
    verification.state = difference.none() ? TableVerification::State::Verified : TableVerification::State::Differs;
    // The search knows source rows only. When the table held rows before, a missing row may be one
    // of those, and all that is left of them is a digest, so no row is named. Otherwise both sides
    // are read a second time.
    if (difference.onlyHere > 0 && !alreadyThere)
        verification.firstMissingRow = firstMissingRow(sTableName, query, types, expected.differingBuckets(serverDigest));
    return verification;
}
