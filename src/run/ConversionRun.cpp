// The run's steps: open the dump file, read the start tick, start the log,
// create the destination database when a server is a target, convert each
// checked table with the flags of the options, then close the dump file and
// end the log with the elapsed time. A table is logged as converted only when
// nothing of it was refused, unread or left out of the dump file.
#include "run/ConversionRun.h"

#include "run/LogText.h"

#include "converter/Converter.h"
#include "run/DumpFile.h"
#include "run/RejectsFile.h"
#include "engine/dialect/SqlDialect.h"
#include "run/RunClock.h"
#include "run/RunObserver.h"

#include <QElapsedTimer>
#include <memory>

// Ends each log line and each statement in the dump file; appendFailure() also counts it to find a
// line's position.
const QString ConversionRun::lineEnd = QStringLiteral("\r\n");

// What one run carries between its steps. It lives on the stack of run(), and m_state points to it
// meanwhile so that the converter's callbacks can reach the dump file and the observer.
struct ConversionRun::State
{
    const RunSettings &settings;
    RunObserver &observer;
    RunOutcome outcome;

    DumpFile dump;

    State(const RunSettings &s, RunObserver &o) : settings(s), observer(o) {}

    // The stored log and the observer get the same text in the same order, so a view built from
    // the calls matches outcome.log.
    void append(const QString &text)
    {
        outcome.log += text;
        observer.logAppended(text);
    }

    // A line that tells of something not carried over.
    void appendFailure(const QString &text)
    {
        // Zero-based index of the first failure's line, taken before the text is added. After the
        // start line and its blank line the log holds two line ends, so a failure that follows
        // directly is at 2. Later failures leave it alone.
        if (outcome.firstFailureLine < 0)
            outcome.firstFailureLine = int(outcome.log.count(ConversionRun::lineEnd));
        append(text);
    }

    QString dumpFailure(const QString &reason) const
    {
        // Both texts go into one arg() call, so a "%2" inside the file name is not taken for a
        // placeholder.
        return QStringLiteral("Could not write the dump file '%1': %2").arg(settings.TxtDestDumpFile, reason);
    }

    // Gives the message for the log, or an empty string when the file is open.
    QString openDump()
    {
        const QString reason = dump.open(settings.TxtDestDumpFile, settings.TxtSourceDB);
        return reason.isEmpty() ? QString() : dumpFailure(reason);
    }

    const QString &writeError() const { return dump.writeError(); }

    void write(const QString &statement)
    {
        // A script client runs a statement when it meets its ";", so a
        // statement without one would swallow the next and fail with it.
        static const QByteArray lineEnd = ConversionRun::lineEnd.toLatin1();
        // "DROP TABLE a" is written with ";" and a line end, "DROP TABLE a; " with the line end
        // alone, since the test ignores surrounding blanks.
        static const QByteArray semicolonAndLineEnd = ';' + lineEnd;
        dump.write(statement, statement.trimmed().endsWith(QLatin1Char(';')) ? lineEnd : semicolonAndLineEnd);
    }
};

namespace {

// Why the server's copy of a table does not count as the source's, or nothing.
QString verificationFailure(const TableVerification &verification)
{
    // Verified and NotChecked both give nothing, so a table whose comparison was cancelled or
    // never asked for does not fail on that account.
    switch (verification.state) {
    case TableVerification::State::Differs:
        // The first missing row is joined on after the numbers are filled in, so a percent sign in
        // its value cannot be taken for a placeholder.
        return QStringLiteral("the server's copy differs from the source: %1 of its %2 source rows not found on "
                              "the server, %3 of its %4 rows there not in the source")
                .arg(verification.rowsMissing)
                .arg(verification.sourceRows)
                .arg(verification.rowsExtra)
                .arg(verification.serverRows)
                + (verification.firstMissingRow.isEmpty()
                           ? QString()
                           : QStringLiteral(", first missing: ") + LogText::oneLine(verification.firstMissingRow));
    case TableVerification::State::Unreadable:
        return QStringLiteral("could not be verified: ") + LogText::oneLine(verification.error);
    default:
        return QString();
    }
}

// A server's or provider's text may span lines; a log line may not.
// Why a table failed, or nothing when it did not.
QString tableFailure(const TableConversionResult &result, bool dumpIncomplete)
{
    // The reasons are collected, not ranked: a table with a refused statement and a loss reads
    // "...; ...". An empty result is what run() and fillReport() take for success.
    QStringList reasons;
    if (!result.readError.isEmpty())
        reasons.append(QStringLiteral("could not read the source table: ") + LogText::oneLine(result.readError));
    if (!result.destinationRefusal.isEmpty())
        reasons.append(LogText::oneLine(result.destinationRefusal));
    if (!result.connectionLost.isEmpty())
        reasons.append(QStringLiteral("the connection to the server was lost: ") + LogText::oneLine(result.connectionLost));
    // The server's text is filled in last, so nothing in it can be replaced by a later arg(). Only
    // the first refusal is quoted, with the count telling how many there were.
    if (result.statementsRefused > 0)
        reasons.append(QStringLiteral("%1 of %2 statements refused by the server, first: %3")
                               .arg(result.statementsRefused)
                               .arg(result.statementsExecuted)
                               .arg(LogText::oneLine(result.firstRefusal)));
    if (result.unwritableValues > 0)
        reasons.append(QStringLiteral("%1 values have no literal in the destination and their rows were refused, first: %2")
                               .arg(result.unwritableValues)
                               .arg(LogText::oneLine(result.firstUnwritableValue)));
    // Rows undone with their transaction fail the table only when it was not cut short; a cut
    // table gets its own line in the log.
    if (result.rowsLost > 0 && !result.rowsCut)
        reasons.append(QStringLiteral("%1 rows the server had taken were undone with their transaction and are not "
                                      "there")
                               .arg(result.rowsLost));
    // Anything of the table that was not carried over fails it, even when its rows all arrived.
    // Design gaps are logged by run() and do not come through here.
    for (const QString &loss : result.notCarriedOver)
        reasons.append(LogText::oneLine(loss));
    if (dumpIncomplete)
        reasons.append(QStringLiteral("not all of its statements reached the dump file"));
    return reasons.join(QStringLiteral("; "));
}

// What of a table cut short by a cancel reached its destination.
QString cutShort(const TableConversionResult &result, bool toServer)
{
    // For example "cancelled after 5000 rows; 4000 rows reached the server". When a run writes to
    // both, the server is the one named.
    return QStringLiteral("cancelled after %1 rows; %2 rows reached the %3")
            .arg(result.rowsRead)
            .arg(result.rowsWritten)
            .arg(toServer ? QStringLiteral("server") : QStringLiteral("dump file"));
}

// What became of the rows of a table whose server was lost, after the rows
// that reached it: together they are every row of the source.
QString lostRows(const TableReport &table)
{
    // Needs a table that fillReport() has filled in, as rowsNotRead is worked out there. With 1000
    // source rows, 600 read, 500 written, 60 in flight and 40 not sent, this gives 60 and 40 + 400
    // = 440, and 500 + 60 + 440 is 1000 again.
    QString text = QStringLiteral(", %1 were on their way when it was lost (whether they arrived is unknown), %2 were "
                                  "not sent")
                           .arg(table.rowsInFlight)
                           .arg(table.rowsNotSent + table.rowsNotRead);
    if (table.rowsRefused > 0)
        text += QStringLiteral(", %1 were refused").arg(table.rowsRefused);
    if (table.rowsLost > 0)
        text += QStringLiteral(", %1 were undone").arg(table.rowsLost);
    return text;
}

// The table's line of the closing report, from what the converter counted.
void fillReport(TableReport &table, const TableConversionResult &result, const QString &failure,
                qint64 milliseconds)
{
    // The converter's own count replaces the one from the table list. A negative count means the
    // source was not opened; a positive count from the list then stands, and anything else becomes
    // -1 for unknown.
    if (result.rowsInSource >= 0)
        table.rowsInSource = result.rowsInSource;
    else if (table.rowsInSource <= 0)
        table.rowsInSource = -1;   // never opened: a catalogue's 0 may only mean it could not count either
    // A definition may count fewer rows than the table holds; rows read are there.
    if (result.rowsRead > 0 && result.rowsRead > table.rowsInSource)
        table.rowsInSource = result.rowsRead;
    table.rowsRead = result.rowsRead;
    table.rowsWritten = result.rowsWritten;
    table.rowsRefused = result.rowsRefused;
    table.rowsInFlight = result.rowsInFlight;
    table.rowsNotSent = result.rowsNotSent;
    table.rowsLost = result.rowsLost;
    // 1000 rows in the source and 600 read leave 400. A run without data, or an unknown count of
    // -1, gives 0 and not a false shortfall.
    table.rowsNotRead = table.withData && table.rowsInSource > result.rowsRead ? table.rowsInSource - result.rowsRead
                                                                                 : 0;
    table.milliseconds = milliseconds;
    table.failure = failure;
    table.firstRefusal = LogText::oneLine(result.firstRefusal);
    table.warnings = result.warnings;
    table.notCarriedOver = result.notCarriedOver;
    // A refused flush is a warning in the report and does not fail the table.
    if (result.flushRefused)
        table.warnings.append(QStringLiteral("the server refused the closing flush"));
    // Provisional for a cancelled table: run() changes it to Incomplete afterwards when its rows
    // were cut short.
    table.status = failure.isEmpty() ? TableReport::Status::Converted : TableReport::Status::Failed;
}

} // namespace

ConversionRun::ConversionRun(Converter &converter, RunClock &clock) : m_converter(converter), m_clock(clock) {}

ConversionRun::~ConversionRun() = default;

// Always two decimals, so 1500 ms gives "1.50" and 1234 ms gives "1.23".
QString ConversionRun::elapsedSeconds(quint32 milliseconds)
{
    return QString::number(double(milliseconds) / 1000.0, 'f', 2);
}

// Troubles are logged and kept in the outcome, and the run goes on as long as some destination is
// left. What ends it early sets stopReason, which then governs the rest: the tables not reached
// are listed with it, the relationships are skipped and the dump file is finished as incomplete.
RunOutcome ConversionRun::run(const RunSettings &settings, RunObserver &observer)
{
    // An empty list counts as started and leaves no log, as nothing has been opened yet. A list in
    // which nothing is checked does not stop here and goes through the steps below.
    if (settings.tables.isEmpty()) {
        RunOutcome nothing;
        nothing.started = true;
        return nothing;
    }

    State state(settings, observer);
    // From here the callbacks Progress(), ExecuteInfo() and rowStatement() take effect; while the
    // pointer is null they do nothing.
    m_state = &state;
    const auto timePrefix = [this] { return QLatin1Char('[') + m_clock.timeOfDay() + QLatin1Char(']'); };
    // Scenario 1 writes the dump file alone, 2 the server and the dump file, any other value the
    // server alone.
    const bool toServer = settings.scenario != 1;
    const bool toDump = settings.scenario == 1 || settings.scenario == 2;
    // Reports a write error in the outcome, the log and to the observer. Its callers compare
    // writeError() before and after a step, so that one error is told once.
    const auto dumpBroken = [&] {
        const QString message = state.dumpFailure(state.writeError());
        state.outcome.dumpFileError = message;
        state.appendFailure(timePrefix() + QLatin1Char(' ') + message + lineEnd + lineEnd);
        observer.dumpFileFailed(message);
    };
    const bool withData = settings.ChkNoData == 0;

    RunReport &report = state.outcome.report;
    // There is something to compare only when rows are sent to a server; otherwise the setting is
    // ignored.
    report.verifying = settings.verify && toServer && withData;
    // Every checked table gets its report entry before the work begins, so tables the run never
    // reaches are in the report too. The order is that of the settings, on which the table loop
    // relies.
    for (const RunTableEntry &entry : settings.tables) {
        if (!entry.checked)
            continue;
        TableReport table;
        table.name = entry.name;
        table.withData = withData;
        // The count from the table list, until fillReport() has a better one.
        table.rowsInSource = entry.rows;
        report.tables.append(table);
    }
    // Stays null when no rows can be refused by a server or no file is set, so later uses test the
    // pointer first.
    std::unique_ptr<RejectsFile> rejects;
    if (toServer && withData && !settings.rejectsFile.isEmpty())
        rejects = std::make_unique<RejectsFile>(settings.rejectsFile,
                                                QStringList{settings.TxtSourceDB, settings.TxtDestDumpFile});

    // Kept until the log has its start line; reporting it at once would put the failure ahead of
    // it.
    QString openFailure;
    if (toDump)
        openFailure = state.openDump();
    // The script sets up its client's session as the converter sets up its own.
    if (state.dump.isOpen())
        for (const QString &setting : m_converter.dialect().sessionStatements())
            state.write(setting);
    // Taken after the dump file was opened, so the elapsed time leaves that step out.
    const quint32 startTick = m_clock.tickCount();
    state.append(timePrefix() + QStringLiteral(" Start conversion ....") + lineEnd + lineEnd);

    // Damage is reported as a failure but does not stop the run.
    const QString damage = m_converter.SourceDamage();
    if (!damage.isEmpty()) {
        state.outcome.sourceDamage = damage;
        state.appendFailure(timePrefix() + QLatin1Char(' ') + LogText::oneLine(damage) + lineEnd + lineEnd);
        observer.sourceDamaged(damage);
    }

    // A run that also has a server goes on without its dump file.
    if (!openFailure.isEmpty()) {
        state.outcome.dumpFileError = openFailure;
        state.appendFailure(timePrefix() + QLatin1Char(' ') + openFailure + lineEnd + lineEnd);
        observer.dumpFileFailed(openFailure);
    }
    // With nowhere to write to, a dump-only run has nothing to do.
    const bool stopped = !openFailure.isEmpty() && !toServer;
    state.outcome.started = !stopped;
    // Why the run ended before its last table; empty when it did not.
    QString stopReason;

    // A file asked for by name is created before any table is converted, so a path that cannot be
    // written to shows up early. A failure is reported and the run goes on.
    if (!stopped && rejects && settings.rejectsFileNamed && !rejects->create()) {
        state.append(timePrefix() + QLatin1Char(' ') + rejects->error() + lineEnd + lineEnd);
        observer.dumpFileFailed(rejects->error());
    }

    if (!stopped) {
        // The converter outlives this call, while the rejects file does not. What is registered
        // here is taken back after the last step.
        m_converter.setEventListener(this);
        m_converter.setRowStatementSink(this);
        m_converter.setRefusedRows(rejects.get());
        m_converter.setConvertDesign(settings.ChkDesign != 0);
        m_converter.setKeepNameCase(settings.ChkKeepCase != 0);
        m_converter.prepareDestinationNames();
        QStringList tablesOfRun;
        for (const RunTableEntry &entry : settings.tables)
            if (entry.checked)
                tablesOfRun << entry.name;
        m_converter.setTablesOfRun(tablesOfRun);
        if (toServer) {
            QString sDBName = settings.databaseName;
            m_converter.createDB(sDBName);
            // Written whether or not the call succeeded; a failure follows in a line of its own.
            state.append(timePrefix() + QStringLiteral(" Create database if not exists '") + LogText::shown(settings.databaseName)
                         + QLatin1Char('\'') + lineEnd + lineEnd);
            // Said once, with the server's reason, rather than as every
            // table's refused statements.
            if (!m_converter.databaseFailure().isEmpty()) {
                // Without stopWithoutDatabase the run goes on after this, and databaseCause below
                // explains the statements refused as a result.
                state.outcome.databaseError = QStringLiteral("Could not create or select the database '%1': %2")
                                                      .arg(LogText::shown(settings.databaseName),
                                                           LogText::oneLine(m_converter.databaseFailure()));
                state.append(timePrefix() + QLatin1Char(' ') + state.outcome.databaseError + lineEnd + lineEnd);
                if (settings.stopWithoutDatabase) {
                    // Withdraws the start set above, since no table has been touched yet. The
                    // reason set next keeps the table loop from running.
                    state.outcome.started = false;
                    stopReason = QStringLiteral("the database could not be created or selected");
                }
            }
        }
        // Why the server got nothing of a table, when it is the database's fault.
        const QString databaseCause = state.outcome.databaseError.isEmpty()
                ? QString()
                : QStringLiteral("the database '%1' could not be created or selected: %2")
                          .arg(LogText::shown(settings.databaseName), LogText::oneLine(m_converter.databaseFailure()));

        // A view of an earlier run may read a table the run drops.
        if (settings.ChkDesign != 0 && settings.ChkDropTables != 0 && stopReason.isEmpty())
            for (const QString &line : m_converter.DropViews(tablesOfRun, toVbBoolean(settings.scenario == 1)))
                state.append(timePrefix() + QLatin1Char(' ') + LogText::oneLine(line) + lineEnd);
        // Which tables this run made and which it found and left, passed on to
        // ConvRelationships(). A table that is neither is in neither list.
        QStringList tablesCreated, tablesKept;
        const qsizetype count = settings.tables.size();
        // A run stopped before its first table names every table as not converted.
        qsizetype i = stopReason.isEmpty() ? 0 : -1;
        // Position in report.tables, which holds checked tables only. With the first of three
        // entries unchecked, i = 1 goes with reported = 0, so both loops must skip the same
        // entries.
        qsizetype reported = 0;
        for (; stopReason.isEmpty() && i < count; ++i) {
            const RunTableEntry &entry = settings.tables.at(i);
            if (!entry.checked)
                continue;
            const QString &name = entry.name;
            const QString shownName = LogText::shown(name);
            TableReport &tableReport = report.tables[reported++];
            // Runs until fillReport(), so the table's time includes its verification.
            QElapsedTimer tableTime;
            tableTime.start();
            state.append(timePrefix() + QStringLiteral(" Start processing table '") + shownName + QStringLiteral("' ")
                         + lineEnd);
            observer.tableStarting(name);

            const VbBoolean WithData = toVbBoolean(settings.ChkNoData == 0);
            const VbBoolean DropTable = toVbBoolean(settings.ChkDropTables != 0);
            const VbBoolean DumpSQLonly = toVbBoolean(settings.scenario == 1);
            // Noted before the conversion, so that a write error is charged to the table during
            // which it first appeared and not to those after it.
            const bool dumpWasWhole = state.writeError().isEmpty();
            // A kept table may hold rows already; the comparison counts them in.
            std::optional<RowDigest> alreadyThere;
            // Has to be read before the conversion, as the old rows cannot be told from the new
            // ones afterwards. A table that is dropped starts empty and needs no digest.
            if (report.verifying && !isTrue(DropTable))
                alreadyThere = m_converter.ServerTableDigest(name);
            const TableConversionResult result =
                    m_converter.convertTable(name, WithData, DropTable, DumpSQLonly);
            // Comes before writeError() is looked at, so that an error met while flushing counts
            // against this table.
            state.dump.flush();
            if (rejects)
                rejects->flush();
            const bool dumpBroke = dumpWasWhole && !state.writeError().isEmpty();
            if (result.tableCreated)
                tablesCreated.append(name);
            else if (result.tableKept)
                tablesKept.append(name);

            // What the table's structure lacks comes before its outcome.
            for (const QString &gap : result.designGaps)
                state.append(timePrefix() + QStringLiteral(" Not carried over from '") + shownName + QStringLiteral("': ")
                             + LogText::oneLine(gap) + lineEnd);

            // Asked now and again after the comparison, because the user may cancel during either.
            bool cancelled = observer.exitConfirmed();
            // Only a table read to its end is compared: anything less differs
            // by construction. A cancel during the comparison ends the run
            // after it, the table's verification left undone.
            if (report.verifying && !cancelled && result.readError.isEmpty() && result.connectionLost.isEmpty()
                && result.rowsInSource >= 0) {
                // Refused statements do not prevent the comparison, so a failed table can also
                // tell how far its copy differs.
                observer.tableVerifying(name);
                tableReport.verification = m_converter.VerifyTable(name, alreadyThere ? &*alreadyThere : nullptr);
                cancelled = observer.exitConfirmed();
            }
            QString failure = tableFailure(result, dumpBroke);
            // Refusals that follow from a missing database would read as faults of the table, so
            // the database's reason takes the place of the table's own. A difference found by the
            // comparison is still added after it.
            if (!databaseCause.isEmpty() && result.statementsRefused > 0)
                failure = databaseCause;
            const QString differs = verificationFailure(tableReport.verification);
            if (!differs.isEmpty())
                failure += (failure.isEmpty() ? QString() : QStringLiteral("; ")) + differs;
            // Must come before the branches below: lostRows() reads the entry, and the cancelled
            // case overwrites its status.
            fillReport(tableReport, result, failure, tableTime.elapsed());

            // Tested ahead of the cancel, so a table that lost its server is reported as
            // interrupted even when the user cancelled as well.
            if (!result.connectionLost.isEmpty()) {
                // Not the server's refusal: the table stopped where the
                // connection went, and the run stops with it.
                ++state.outcome.tablesFailed;
                state.outcome.connectionLost = LogText::oneLine(result.connectionLost);
                // The server's text and the number go into one arg() call, and the account of the
                // other rows is joined on, so a percent sign in the text stays as it is.
                state.appendFailure(timePrefix() + QStringLiteral(" Table '") + shownName
                                    + QStringLiteral("' was interrupted: the connection to the server was lost (%1); "
                                                     "%2 of its rows reached the server")
                                              .arg(state.outcome.connectionLost, QString::number(result.rowsWritten))
                                    + lostRows(tableReport)
                                    + lineEnd + lineEnd);
            } else if (cancelled && result.rowsCut) {
                // A table cut by a cancel counts neither as converted nor as failed. A cancel that
                // came after the table's last row does not lead here, and that table is judged
                // like any other.
                tableReport.status = TableReport::Status::Incomplete;
                state.append(timePrefix() + QStringLiteral(" Table '") + shownName + QStringLiteral("' is incomplete: ")
                             + cutShort(result, toServer) + lineEnd);
            } else {
                // Warnings are logged ahead of the outcome and do not change it.
                for (const QString &warning : result.warnings)
                    state.append(timePrefix() + QStringLiteral(" Table '") + shownName + QStringLiteral("': warning: ")
                                 + LogText::oneLine(warning) + lineEnd);
                if (failure.isEmpty()) {
                    ++state.outcome.tablesConverted;
                    state.append(timePrefix() + QStringLiteral(" Table '") + shownName
                                 + QStringLiteral("' was successed converted") + lineEnd + lineEnd);
                } else {
                    ++state.outcome.tablesFailed;
                    state.appendFailure(timePrefix() + QStringLiteral(" Table '") + shownName + QStringLiteral("' failed: ")
                                 + failure + lineEnd + lineEnd);
                }
            }
            // After the table's own lines, so the log names the table first and then the file's
            // error.
            if (dumpBroke)
                dumpBroken();
            // One reason is kept, the cancel before the dump file and that before the connection.
            // It is worded to follow "was not converted: ".
            if (cancelled) {
                state.outcome.cancelled = true;
                state.append(lineEnd + timePrefix() + QStringLiteral(" Canceled by user .....") + lineEnd);
                stopReason = QStringLiteral("the run was cancelled before it");
            } else if (dumpBroke && !toServer) {
                // With a server still taking rows, a broken dump file does not end the run.
                stopReason = QStringLiteral("the dump file could not be written");
            } else if (!result.connectionLost.isEmpty()) {
                stopReason = QStringLiteral("the connection to the server was lost");
            }
            // Leaving by break keeps i on the table just handled, so the loop below starts with
            // the next one. After a full pass i equals the count and that loop does nothing; with
            // i at -1 it starts at the first table.
            if (!stopReason.isEmpty())
                break;
        }
        // Whatever the run did not reach is named, so that nothing is left
        // out in silence.
        for (++i; i < count; ++i) {
            // Unchecked tables were not asked for and are passed over.
            if (settings.tables.at(i).checked)
                state.append(timePrefix() + QStringLiteral(" Table '") + LogText::shown(settings.tables.at(i).name)
                             + QStringLiteral("' was not converted: ") + stopReason + lineEnd);
        }
        // Foreign keys refer to tables and constrain rows that must all be
        // in place first; a cancelled run leaves them out.
        if (settings.ChkDesign != 0 && stopReason.isEmpty() && !(tablesCreated.isEmpty() && tablesKept.isEmpty())
            && (toServer || state.writeError().isEmpty())) {
            // Reached when the design is wanted, at least one table exists at the destination, and
            // a run without a server still has a whole dump file. Kept tables are passed as a list
            // of their own beside the created ones.
            const RelationshipsResult keys =
                    m_converter.ConvRelationships(tablesCreated, toVbBoolean(settings.scenario == 1),
                                                  toVbBoolean(settings.ChkDropTables != 0), tablesKept);
            // Not counted as a failed table: the tables are finished by now, and what was found is
            // still logged below.
            if (!keys.readError.isEmpty())
                state.append(timePrefix() + QStringLiteral(" Relationships could not be read: ")
                             + LogText::oneLine(keys.readError) + lineEnd + lineEnd);
            for (const QString &line : keys.notCreated)
                state.append(timePrefix() + QStringLiteral(" Not carried over: ") + LogText::oneLine(line) + lineEnd);
            if (keys.found > 0)
                state.append(timePrefix() + QStringLiteral(" Relationships: %1 of %2 created as foreign keys")
                                     .arg(keys.created)
                                     .arg(keys.found)
                             + lineEnd + lineEnd);
            // Each query ends in one of three ways: an existing object was kept, a view was
            // created, or it was not converted. The first two leave by continue, so the lines at
            // the end are for the last.
            for (const SavedQuery &query : keys.savedQueries) {
                const QString named = QStringLiteral("'%1' (%2 query)").arg(query.name, query.kind);
                if (query.kept) {
                    state.append(timePrefix() + QStringLiteral(" Saved query ") + LogText::oneLine(named)
                                 + QStringLiteral(": the destination's '%1' is there already and was kept")
                                           .arg(LogText::oneLine(m_converter.dialect().destinationName(query.name)))
                                 + lineEnd);
                    continue;
                }
                // An empty reason means the view was created.
                if (query.notConverted.isEmpty()) {
                    QString renamed;
                    // The new name is mentioned only when the dialect gives a reason for changing
                    // it.
                    if (const QString why = m_converter.dialect().nameChange(query.name); !why.isEmpty())
                        renamed = QStringLiteral(" named '%1' (%2)")
                                          .arg(m_converter.dialect().destinationName(query.name), why);
                    state.append(timePrefix() + QStringLiteral(" Saved query ") + LogText::oneLine(named)
                                 + QStringLiteral(" created as a view") + renamed + lineEnd);
                    // A view can be created and still lack something of its query, which gets a
                    // second line.
                    if (!query.leftOut.isEmpty())
                        state.append(timePrefix() + QStringLiteral(" Not carried over from saved query '")
                                     + LogText::oneLine(query.name) + QStringLiteral("': ") + LogText::oneLine(query.leftOut)
                                     + lineEnd);
                    continue;
                }
                state.append(timePrefix() + QStringLiteral(" Not carried over: saved query ") + LogText::oneLine(named)
                             + QStringLiteral(": ") + LogText::oneLine(query.notConverted) + lineEnd);
                // The text is all a user has to rebuild the query by hand.
                state.append(timePrefix() + QStringLiteral(" SQL of saved query '") + LogText::oneLine(query.name)
                             + QStringLiteral("': ")
                             + (query.sql.isEmpty() ? QStringLiteral("(none could be read from the file)") : LogText::oneLine(query.sql))
                             + lineEnd);
            }
            if (!keys.savedQueries.isEmpty())
                state.append(timePrefix() + QStringLiteral(" Saved queries: %1 of %2 created as views")
                                     .arg(keys.viewsCreated)
                                     .arg(keys.savedQueries.size())
                             + (keys.viewsKept > 0 ? QStringLiteral(", %1 kept as they were").arg(keys.viewsKept)
                                                   : QString())
                             + lineEnd + lineEnd);
        } else if (settings.ChkDesign == 0 && stopReason.isEmpty()) {
            // The tables alone, as asked; the queries are still named, so
            // that none is left out in silence.
            QStringList queries;
            // Only the names are asked for, as nothing is converted.
            for (const QString &query : m_converter.SavedQueryNames())
                queries.append(QLatin1Char('\'') + LogText::oneLine(query) + QLatin1Char('\''));
            if (!queries.isEmpty())
                state.append(timePrefix() + QStringLiteral(" Saved queries not converted (design off): ")
                                     + queries.join(QStringLiteral(", ")) + lineEnd + lineEnd);
        }
        // Undone on every way out of this block, a stopped run included, so that the converter is
        // not left with pointers to this run's rejects file.
        m_converter.setEventListener(nullptr);
        m_converter.setRowStatementSink(nullptr);
        m_converter.setRefusedRows(nullptr);
    }

    if (rejects) {
        // Closed before its state is read, so an error met while closing is reported as well.
        rejects->close();
        // A file that was never created is not named in the report.
        if (rejects->created()) {
            report.rejectsFile = rejects->path();
            report.rowsKept = rejects->rowsKept();
            if (rejects->rowsKept() > 0)
                state.append(timePrefix() + QStringLiteral(" %1 refused rows were kept in '%2'")
                                     .arg(rejects->rowsKept())
                                     .arg(rejects->path())
                             + lineEnd + lineEnd);
        }
        // Independent of the case above: a file can hold some rows and have failed on others.
        if (!rejects->error().isEmpty()) {
            report.rejectsError = rejects->error()
                    + QStringLiteral("; %1 refused rows are counted but not kept").arg(rejects->rowsLost());
            state.append(timePrefix() + QLatin1Char(' ') + report.rejectsError + lineEnd + lineEnd);
        }
    }
    report.cancelled = state.outcome.cancelled;

    // A failure that only the end reveals (the last buffer, the rename) is
    // still the dump file's failure.
    if (state.dump.isOpen()) {
        // Same comparison as for a table: an error that was already reported is not told again
        // when the file is finished.
        const bool dumpWasWhole = state.writeError().isEmpty();
        // The file is told whether the run came to its last step, so one that stopped early is not
        // passed off as complete.
        const bool whole = state.dump.finish(stopReason.isEmpty());
        if (dumpWasWhole && !state.writeError().isEmpty())
            dumpBroken();
        if (!whole && state.dump.writesBeside()) {
            // The report below names this file as the dump in place of the requested one.
            state.outcome.partialDumpFile = state.dump.writingPath();
            state.append(timePrefix() + QStringLiteral(" The dump file '%1' was not written whole; what was written "
                                                       "is in '%2'")
                                                .arg(settings.TxtDestDumpFile, state.outcome.partialDumpFile)
                         + lineEnd);
        }
    }

    if (toDump && openFailure.isEmpty())
        report.dumpFile = state.outcome.partialDumpFile.isEmpty() ? settings.TxtDestDumpFile
                                                                  : state.outcome.partialDumpFile;

    // The subtraction is unsigned and survives the tick counter starting over: a start of
    // 4294967290 and an end of 10 give 16 ms.
    const quint32 endTick = m_clock.tickCount();
    state.append(lineEnd + QLatin1Char('(') + elapsedSeconds(endTick - startTick) + QStringLiteral(" s taken)"));
    // The state goes out of scope with this call, so the callbacks must not find it any more.
    m_state = nullptr;
    return state.outcome;
}

// Passed straight to the observer; a call outside a run is dropped.
void ConversionRun::Progress(qint32 &ProgressStatus)
{
    if (m_state)
        m_state->observer.Progress(ProgressStatus);
}

// Statements reported here get their ";" from write() when they lack one. The dump file comes
// first, then the observer.
void ConversionRun::ExecuteInfo(QString &StrSQL)
{
    if (!m_state)
        return;
    m_state->write(StrSQL);
    m_state->observer.ExecuteInfo(StrSQL);
}

// Row statements take a shorter way than ExecuteInfo(): the bytes are written as they come with
// just a line end added, so they must already carry their closing ";".
void ConversionRun::rowStatement(QByteArrayView utf8, const Text &text)
{
    if (!m_state)
        return;
    // Converted once and kept, as this runs for every row statement.
    static const QByteArray lineEnd = ConversionRun::lineEnd.toLatin1();
    m_state->dump.write(utf8, lineEnd);
    m_state->observer.rowStatementReported(text);
}
