/*
 * Turns the per-table results of a run into a plain text table and a JSON document. Both
 * renderings take their sums from totals, which is computed afresh on each call, so nothing has to
 * be kept in step when tables change. The text form builds rows of cells and leaves alignment to
 * layOut, marking an unknown source count with a question mark. The JSON form keeps table names
 * unescaped and writes null for an unknown source count or an absent text.
 */
#include "run/RunReport.h"

#include "run/LogText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A negative count means not known and becomes null, so that a reader can tell it from a table of
// 0 rows. Numbers go out as doubles, which hold whole numbers exactly up to 2^53.
QJsonValue count(qint64 value)
{
    return value < 0 ? QJsonValue() : QJsonValue(double(value));
}

QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// The JSON's fixed words. Unlike verificationText they carry no row count, so a script can compare
// them as they are; the counts stand in keys of their own.
QString stateWord(TableVerification::State state)
{
    switch (state) {
    case TableVerification::State::NotChecked: return QStringLiteral("not checked");
    case TableVerification::State::Verified: return QStringLiteral("verified");
    case TableVerification::State::Differs: return QStringLiteral("differs");
    case TableVerification::State::Unreadable: return QStringLiteral("unreadable");
    }
    return QString();
}

// Not started, failed and incomplete tables all count as not whole, which puts them in the first
// group of failedFirst.
bool arrivedWhole(const TableReport &table)
{
    return table.status == TableReport::Status::Converted;
}

// Columns of text, the first left-aligned, the numbers right-aligned, the
// last ones (words) left-aligned again, two blanks between columns.
QString layOut(const QList<QStringList> &rows, int rightAlignedFrom, int rightAlignedTo, const QString &lineEnd)
{
    // First pass: each column gets the width of its widest cell, and the list grows as longer rows
    // appear, so rows may differ in length. With the cells "Table" and "Total: 12 tables" the
    // first column is 16 wide.
    QList<qsizetype> widths;
    for (const QStringList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (widths.size() <= i)
                widths.append(0);
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    QString text;
    for (const QStringList &row : rows) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                line += QStringLiteral("  ");
            // Column numbers start at 0 and both ends are included.
            const bool right = i >= rightAlignedFrom && i <= rightAlignedTo;
            line += right ? row[i].rightJustified(widths[i]) : row[i].leftJustified(widths[i]);
        }
        // Padding of the last left-aligned cell would leave blanks at the end of the line.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        text += line + lineEnd;
    }
    return text;
}

QString number(qint64 value)
{
    return value < 0 ? QStringLiteral("?") : QString::number(value);
}

} // namespace

// Two decimals with a point, whatever the locale: 1234 gives "1.23". The JSON divides by 1000
// itself and keeps 1.234.
QString RunReport::seconds(qint64 milliseconds)
{
    return QString::number(double(milliseconds) / 1000.0, 'f', 2);
}

QString RunReport::verificationText(const TableVerification &verification)
{
    switch (verification.state) {
    case TableVerification::State::NotChecked: return QStringLiteral("-");
    case TableVerification::State::Verified: return QStringLiteral("verified");
    case TableVerification::State::Differs:
        return QStringLiteral("differs: %1 rows").arg(verification.rowsDiffering());
    case TableVerification::State::Unreadable: return QStringLiteral("unreadable");
    }
    return QString();
}

RunReport::Totals RunReport::totals() const
{
    // Each table adds to one status counter, but only verified and differing tables add to the
    // verification counters, so those two can sum to less than the number of tables.
    Totals totals;
    for (const TableReport &table : tables) {
        ++totals.tables;
        switch (table.status) {
        case TableReport::Status::NotStarted: ++totals.notStarted; break;
        case TableReport::Status::Converted: ++totals.converted; break;
        case TableReport::Status::Failed: ++totals.failed; break;
        case TableReport::Status::Incomplete: ++totals.incomplete; break;
        }
        if (table.verification.state == TableVerification::State::Verified)
            ++totals.verified;
        else if (table.verification.state == TableVerification::State::Differs)
            ++totals.differs;
        // An unknown count is -1 and must not be subtracted from the sum: 100, -1 and 50 give 150.
        // The sum of the rows read includes such a table all the same, so it can exceed the source
        // total.
        if (table.rowsInSource > 0)
            totals.rowsInSource += table.rowsInSource;
        totals.rowsRead += table.rowsRead;
        totals.rowsWritten += table.rowsWritten;
        totals.rowsRefused += table.rowsRefused;
        totals.rowsInFlight += table.rowsInFlight;
        totals.rowsNotSent += table.rowsNotSent;
        totals.rowsLost += table.rowsLost;
        totals.rowsNotRead += table.rowsNotRead;
        totals.milliseconds += table.milliseconds;
    }
    return totals;
}

QList<TableReport> RunReport::failedFirst() const
{
    // Two passes over the same list keep the list order inside each group. With A converted, B
    // failed, C converted and D not started, the result is B, D, A, C. The entries are copies;
    // tables itself keeps its order.
    QList<TableReport> ordered;
    for (const TableReport &table : tables)
        if (!arrivedWhole(table))
            ordered.append(table);
    for (const TableReport &table : tables)
        if (arrivedWhole(table))
            ordered.append(table);
    return ordered;
}

QString RunReport::statusCounts() const
{
    const Totals sum = totals();
    QStringList statuses;
    // A status without tables is left out, so a run where everything was converted shows one
    // entry, and a report without tables gives an empty text.
    const auto add = [&](int n, TableReport::Status status) {
        if (n > 0)
            statuses.append(QStringLiteral("%1 %2").arg(n).arg(TableReport::statusWord(status)));
    };
    add(sum.converted, TableReport::Status::Converted);
    add(sum.failed, TableReport::Status::Failed);
    add(sum.incomplete, TableReport::Status::Incomplete);
    add(sum.notStarted, TableReport::Status::NotStarted);
    return statuses.join(QStringLiteral(", "));
}

QString RunReport::text(const QString &lineEnd) const
{
    QList<QStringList> rows;
    QStringList header{QStringLiteral("Table"), QStringLiteral("Source"), QStringLiteral("Written"),
                       QStringLiteral("Refused"), QStringLiteral("Not read"), QStringLiteral("Seconds"),
                       QStringLiteral("Status")};
    // Verification is appended last in the header, the rows and the total alike. The columns
    // before it keep their positions, on which the alignment range given to layOut depends.
    if (verifying)
        header.append(QStringLiteral("Verification"));
    rows.append(header);
    for (const TableReport &table : tables) {
        // The name is escaped because a raw line break in it would split the row and upset the
        // column widths.
        QStringList row{LogText::shown(table.name), number(table.rowsInSource), QString::number(table.rowsWritten),
                        QString::number(table.rowsRefused), QString::number(table.rowsNotRead),
                        seconds(table.milliseconds), TableReport::statusWord(table.status)};
        if (verifying)
            row.append(verificationText(table.verification));
        rows.append(row);
    }
    const Totals sum = totals();
    // Cells must follow the header's order. The source total is printed as a plain number even
    // when some tables above show a question mark; it then covers the known counts only.
    QStringList total{QStringLiteral("Total: %1 tables").arg(sum.tables), QString::number(sum.rowsInSource),
                      QString::number(sum.rowsWritten), QString::number(sum.rowsRefused),
                      QString::number(sum.rowsNotRead), seconds(sum.milliseconds), statusCounts()};
    if (verifying)
        total.append(QStringLiteral("%1 verified, %2 differ").arg(sum.verified).arg(sum.differs));
    rows.append(total);

    // Columns 1 to 5, Source to Seconds, are right-aligned; the table name, the status and the
    // verification stay left-aligned.
    QString text = QStringLiteral("Closing report") + lineEnd + layOut(rows, 1, 5, lineEnd);
    if (!dumpFile.isEmpty())
        text += QStringLiteral("Script: %1").arg(dumpFile) + lineEnd;
    // The number is filled in before the path: a path put in first could hold a %1 of its own,
    // which the next arg would replace.
    if (!rejectsFile.isEmpty())
        text += QStringLiteral("Refused rows: %1 kept in %2").arg(rowsKept).arg(rejectsFile) + lineEnd;
    if (!rejectsError.isEmpty())
        text += rejectsError + lineEnd;
    return text;
}

QByteArray RunReport::json() const
{
    QJsonArray list;
    for (const TableReport &table : tables) {
        QJsonObject verification{
                {QStringLiteral("state"), stateWord(table.verification.state)},
        };
        // The comparison's figures are written only when there was a comparison. For the other
        // states the keys are absent, so a reader must look at state first and not take a missing
        // count for 0.
        if (table.verification.state == TableVerification::State::Verified
            || table.verification.state == TableVerification::State::Differs) {
            verification.insert(QStringLiteral("sourceRows"), double(table.verification.sourceRows));
            verification.insert(QStringLiteral("serverRows"), double(table.verification.serverRows));
            verification.insert(QStringLiteral("rowsMissing"), double(table.verification.rowsMissing));
            verification.insert(QStringLiteral("rowsExtra"), double(table.verification.rowsExtra));
            verification.insert(QStringLiteral("firstMissingRow"), textOrNull(table.verification.firstMissingRow));
        }
        // This key too is present only when there is a message, whereas failure and firstRefusal
        // below are always present and null when empty.
        if (!table.verification.error.isEmpty())
            verification.insert(QStringLiteral("error"), table.verification.error);
        // Names and messages go in unescaped, since the JSON writer escapes control characters
        // itself and a script gets the exact table name back.
        list.append(QJsonObject{
                {QStringLiteral("name"), table.name},
                {QStringLiteral("status"), TableReport::statusWord(table.status)},
                {QStringLiteral("withData"), table.withData},
                {QStringLiteral("rowsInSource"), count(table.rowsInSource)},
                {QStringLiteral("rowsRead"), double(table.rowsRead)},
                {QStringLiteral("rowsWritten"), double(table.rowsWritten)},
                {QStringLiteral("rowsRefused"), double(table.rowsRefused)},
                {QStringLiteral("rowsInFlight"), double(table.rowsInFlight)},
                {QStringLiteral("rowsNotSent"), double(table.rowsNotSent)},
                {QStringLiteral("rowsLost"), double(table.rowsLost)},
                {QStringLiteral("rowsNotRead"), double(table.rowsNotRead)},
                {QStringLiteral("seconds"), double(table.milliseconds) / 1000.0},
                {QStringLiteral("failure"), textOrNull(table.failure)},
                {QStringLiteral("firstRefusal"), textOrNull(table.firstRefusal)},
                {QStringLiteral("warnings"), QJsonArray::fromStringList(table.warnings)},
                {QStringLiteral("notCarriedOver"), QJsonArray::fromStringList(table.notCarriedOver)},
                {QStringLiteral("verification"), verification},
        });
    }
    const Totals sum = totals();
    // The rowsInSource here is a number even if a table's own value is null, because totals skips
    // unknown counts.
    const QJsonObject totalsObject{
            {QStringLiteral("tables"), sum.tables},
            {QStringLiteral("converted"), sum.converted},
            {QStringLiteral("failed"), sum.failed},
            {QStringLiteral("incomplete"), sum.incomplete},
            {QStringLiteral("notStarted"), sum.notStarted},
            {QStringLiteral("verified"), sum.verified},
            {QStringLiteral("differs"), sum.differs},
            {QStringLiteral("rowsInSource"), double(sum.rowsInSource)},
            {QStringLiteral("rowsRead"), double(sum.rowsRead)},
            {QStringLiteral("rowsWritten"), double(sum.rowsWritten)},
            {QStringLiteral("rowsRefused"), double(sum.rowsRefused)},
            {QStringLiteral("rowsInFlight"), double(sum.rowsInFlight)},
            {QStringLiteral("rowsNotSent"), double(sum.rowsNotSent)},
            {QStringLiteral("rowsLost"), double(sum.rowsLost)},
            {QStringLiteral("rowsNotRead"), double(sum.rowsNotRead)},
            {QStringLiteral("seconds"), double(sum.milliseconds) / 1000.0},
    };
    const QJsonObject root{
            {QStringLiteral("tables"), list},
            {QStringLiteral("totals"), totalsObject},
            {QStringLiteral("verifying"), verifying},
            {QStringLiteral("cancelled"), cancelled},
            {QStringLiteral("dumpFile"), textOrNull(dumpFile)},
            {QStringLiteral("rejectsFile"), textOrNull(rejectsFile)},
            {QStringLiteral("rowsKept"), double(rowsKept)},
            {QStringLiteral("rejectsError"), textOrNull(rejectsError)},
    };
    // The output is UTF-8. QJsonObject sorts its keys, so the order of the entries above does not
    // decide their order in the file; the tables array does keep list order.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
