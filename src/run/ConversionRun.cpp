// The run's steps: open the dump file, read the start tick, start the log,
// create the destination database when a server is a target, convert each
// checked table with the flags of the options, then close the dump file and
// end the log with the elapsed time. A table is logged as converted only when
// nothing of it was refused, unread or left out of the dump file.
#include "run/ConversionRun.h"

#include "run/LogText.h"

#include "converter/Cls_Convertion.h"
#include "run/RunClock.h"
#include "run/RunObserver.h"

#include <QFile>
#include <QFileInfo>

const QString ConversionRun::lineEnd = QStringLiteral("\r\n");

struct ConversionRun::State
{
    const RunSettings &settings;
    RunObserver &observer;
    RunOutcome outcome;

    QFile dump;
    bool dumpOpen = false;
    // The first write that failed; after it nothing more is written, since a
    // dump file with a hole in it would load as if it were whole.
    QString writeError;

    State(const RunSettings &s, RunObserver &o) : settings(s), observer(o) {}

    void append(const QString &text)
    {
        outcome.log += text;
        observer.logAppended(text);
    }

    QString dumpFailure(const QString &reason) const
    {
        return QStringLiteral("Could not write the dump file '%1': %2").arg(settings.TxtDestDumpFile, reason);
    }

    // Creates or empties the dump file. The source itself is never a dump
    // file: emptying it would destroy the data the run is meant to copy.
    QString openDump()
    {
        const QFileInfo target(settings.TxtDestDumpFile);
        const QFileInfo source(settings.TxtSourceDB);
        if (!settings.TxtSourceDB.isEmpty() && target.exists() && source.exists()
            && target.canonicalFilePath() == source.canonicalFilePath())
            return dumpFailure(QStringLiteral("it is the source database"));
        dump.setFileName(settings.TxtDestDumpFile);
        if (!dump.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return dumpFailure(dump.errorString());
        dumpOpen = true;
        return QString();
    }

    void write(const QString &statement)
    {
        if (!dumpOpen || !writeError.isEmpty())
            return;
        // A script client runs a statement when it meets its ";", so a
        // statement without one would swallow the next and fail with it.
        QByteArray line = statement.toUtf8();
        if (!statement.trimmed().endsWith(QLatin1Char(';')))
            line += ';';
        line += ConversionRun::lineEnd.toLatin1();
        if (dump.write(line) != line.size())
            writeError = dump.errorString();
    }

    // Pushes what is buffered to the file, so that a full disk shows up at
    // the table it happened in, not at the end of the run.
    void flushDump()
    {
        if (dumpOpen && writeError.isEmpty() && !dump.flush())
            writeError = dump.errorString();
    }

    void closeDump()
    {
        if (!dumpOpen)
            return;
        flushDump();
        dump.close();
        if (writeError.isEmpty() && dump.error() != QFileDevice::NoError)
            writeError = dump.errorString();
        dumpOpen = false;
    }
};

namespace {

// A server's or provider's text may span lines; a log line may not.
// Why a table failed, or nothing when it did not.
QString tableFailure(const TableConversionResult &result, bool dumpIncomplete)
{
    QStringList reasons;
    if (!result.readError.isEmpty())
        reasons.append(QStringLiteral("could not read the source table: ") + LogText::oneLine(result.readError));
    if (result.statementsRefused > 0)
        reasons.append(QStringLiteral("%1 of %2 statements refused by the server, first: %3")
                               .arg(result.statementsRefused)
                               .arg(result.statementsExecuted)
                               .arg(LogText::oneLine(result.firstRefusal)));
    if (result.unwritableValues > 0)
        reasons.append(QStringLiteral("%1 values have no literal in the destination and were written empty, first: %2")
                               .arg(result.unwritableValues)
                               .arg(LogText::oneLine(result.firstUnwritableValue)));
    for (const QString &loss : result.notCarriedOver)
        reasons.append(LogText::oneLine(loss));
    if (dumpIncomplete)
        reasons.append(QStringLiteral("not all of its statements reached the dump file"));
    return reasons.join(QStringLiteral("; "));
}

} // namespace

ConversionRun::ConversionRun(Cls_Convertion &converter, RunClock &clock) : m_converter(converter), m_clock(clock) {}

ConversionRun::~ConversionRun() = default;

QString ConversionRun::elapsedSeconds(quint32 milliseconds)
{
    return QString::number(double(milliseconds) / 1000.0, 'f', 2);
}

RunOutcome ConversionRun::run(const RunSettings &settings, RunObserver &observer)
{
    if (settings.tables.isEmpty()) {
        RunOutcome nothing;
        nothing.started = true;
        return nothing;
    }

    State state(settings, observer);
    m_state = &state;
    const auto timePrefix = [this] { return QLatin1Char('[') + m_clock.timeOfDay() + QLatin1Char(']'); };
    const bool toServer = settings.scenario != 1;
    const bool toDump = settings.scenario == 1 || settings.scenario == 2;

    QString openFailure;
    if (toDump)
        openFailure = state.openDump();
    const quint32 startTick = m_clock.tickCount();
    state.append(timePrefix() + QStringLiteral(" Start conversion ....") + lineEnd + lineEnd);

    if (!openFailure.isEmpty()) {
        state.outcome.dumpFileError = openFailure;
        state.append(timePrefix() + QLatin1Char(' ') + openFailure + lineEnd + lineEnd);
        observer.dumpFileFailed(openFailure);
    }
    // With nowhere to write to, a dump-only run has nothing to do.
    const bool stopped = !openFailure.isEmpty() && !toServer;
    state.outcome.started = !stopped;

    if (!stopped) {
        m_converter.setEventListener(this);
        if (toServer) {
            QString sDBName = settings.databaseName;
            m_converter.createDB(sDBName);
            state.append(timePrefix() + QStringLiteral(" Create database if not exists '") + settings.databaseName
                         + QLatin1Char('\'') + lineEnd + lineEnd);
        }

        const qsizetype count = settings.tables.size();
        for (qsizetype i = 0; i < count; ++i) {
            const RunTableEntry &entry = settings.tables.at(i);
            if (!entry.checked)
                continue;
            const QString &name = entry.name;
            state.append(timePrefix() + QStringLiteral(" Start processing table '") + name + QStringLiteral("' ")
                         + lineEnd);
            observer.tableStarting(name);

            const VbBoolean WithData = toVbBoolean(settings.ChkNoData == 0);
            const VbBoolean DropTable = toVbBoolean(settings.ChkDropTables != 0);
            const VbBoolean DumpSQLonly = toVbBoolean(settings.scenario == 1);
            const bool dumpWasWhole = state.writeError.isEmpty();
            const TableConversionResult result =
                    m_converter.ConvTable(name, WithData, DropTable, DumpSQLonly, settings.TxtSourceDB);
            state.flushDump();
            const bool dumpBroke = dumpWasWhole && !state.writeError.isEmpty();

            if (observer.exitConfirmed()) {
                state.outcome.cancelled = true;
                state.append(lineEnd + timePrefix() + QStringLiteral(" Canceled by user .....") + lineEnd);
            } else {
                for (const QString &warning : result.warnings)
                    state.append(timePrefix() + QStringLiteral(" Table '") + name + QStringLiteral("': warning: ")
                                 + LogText::oneLine(warning) + lineEnd);
                const QString failure = tableFailure(result, dumpBroke);
                if (failure.isEmpty()) {
                    ++state.outcome.tablesConverted;
                    state.append(timePrefix() + QStringLiteral(" Table '") + name
                                 + QStringLiteral("' was successed converted") + lineEnd + lineEnd);
                } else {
                    ++state.outcome.tablesFailed;
                    state.append(timePrefix() + QStringLiteral(" Table '") + name + QStringLiteral("' failed: ")
                                 + failure + lineEnd + lineEnd);
                }
            }
            if (dumpBroke) {
                const QString message = state.dumpFailure(state.writeError);
                state.outcome.dumpFileError = message;
                state.append(timePrefix() + QLatin1Char(' ') + message + lineEnd + lineEnd);
                observer.dumpFileFailed(message);
            }
            if (state.outcome.cancelled || (dumpBroke && !toServer))
                break;
        }
        m_converter.setEventListener(nullptr);
    }

    // A failure that only the close reveals (the last buffer) is still the
    // dump file's failure.
    const bool dumpWasWhole = state.writeError.isEmpty();
    state.closeDump();
    if (dumpWasWhole && !state.writeError.isEmpty()) {
        const QString message = state.dumpFailure(state.writeError);
        state.outcome.dumpFileError = message;
        state.append(timePrefix() + QLatin1Char(' ') + message + lineEnd + lineEnd);
        observer.dumpFileFailed(message);
    }

    const quint32 endTick = m_clock.tickCount();
    state.append(lineEnd + QLatin1Char('(') + elapsedSeconds(endTick - startTick) + QStringLiteral(" s taken)"));
    m_state = nullptr;
    return state.outcome;
}

void ConversionRun::Progress(qint32 &ProgressStatus)
{
    if (m_state)
        m_state->observer.Progress(ProgressStatus);
}

void ConversionRun::ExecuteInfo(QString &StrSQL)
{
    if (!m_state)
        return;
    m_state->write(StrSQL);
    m_state->observer.ExecuteInfo(StrSQL);
}
