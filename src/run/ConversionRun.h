// The conversion run shared by the wizard and the command line: opens the dump
// file, creates the destination database, converts the checked tables one by
// one through the converter, writes every reported statement to the dump file,
// and builds the time-stamped log.
#pragma once

#include "engine/core/ConversionEvents.h"
#include "engine/core/RowStatementSink.h"
#include "run/RunReport.h"
#include "run/RunSettings.h"

class Converter;
class RunClock;
class RunObserver;

struct RunOutcome
{
    QString log;                 // the whole log, as the log box shows it
    // False when nothing could start: a dump-only run whose dump file could
    // not be created. An empty table list starts nothing but fails nothing
    // either, so it counts as started.
    bool started = false;
    bool cancelled = false;
    int tablesConverted = 0;
    int tablesFailed = 0;
    // "Could not write the dump file '<path>': <reason>" when the dump file
    // could not be created or written; the dump file is then incomplete.
    QString dumpFileError;
    // What is damaged in a source that still opened; the run then did not
    // carry over whatever the damage hides, so it did not succeed.
    QString sourceDamage;
    // The line of the log (from 0) that tells the first failure: a table that
    // failed or the dump file; -1 when nothing failed.
    int firstFailureLine = -1;
    // Where the statements of a dump file that was not written whole are
    // (a failed or cancelled run); empty when the script stands whole.
    QString partialDumpFile;
    // "Could not create or select the database '<name>': <reason>" when the
    // destination database could not be made current; the server then got nothing.
    QString databaseError;
    // The server's or the client's text when the connection to the server
    // was lost; the run stopped at that table.
    QString connectionLost;
    // The closing report: one entry per checked table, in list order.
    RunReport report;

    // Everything asked for reached its destination.
    bool succeeded() const { return started && !cancelled && tablesFailed == 0 && dumpFileError.isEmpty()
                && sourceDamage.isEmpty(); }
};

class ConversionRun : private ConversionEvents, private RowStatementSink
{
public:
    ConversionRun(Converter &converter, RunClock &clock);
    ~ConversionRun() override;
    ConversionRun(const ConversionRun &) = delete;
    ConversionRun &operator=(const ConversionRun &) = delete;

    // RunConversion: returns when every checked table is done or the run was
    // cancelled. The converter's event listener is this run while it lasts.
    RunOutcome run(const RunSettings &settings, RunObserver &observer);

    // The line end of the log and of the dump file.
    static const QString lineEnd;
    // The elapsed seconds of the log's last line: two decimals, "." as separator.
    static QString elapsedSeconds(quint32 milliseconds);

private:
    void Progress(qint32 &ProgressStatus) override;
    void ExecuteInfo(QString &StrSQL) override;
    void rowStatement(QByteArrayView utf8, const Text &text) override;

    Converter &m_converter;
    RunClock &m_clock;
    // Working state of the run in progress (dump file, observer) lives in the
    // implementation.
    struct State;
    State *m_state = nullptr;
};
