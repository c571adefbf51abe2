// The conversion run shared by the wizard and the command line: opens the dump
// file, creates the destination database, converts the checked tables one by
// one through the converter, writes every reported statement to the dump file,
// and builds the time-stamped log.
#pragma once

#include "connectivity/converter/ConversionEvents.h"
#include "run/RunSettings.h"

class Cls_Convertion;
class RunClock;
class RunObserver;

struct RunOutcome
{
    QString log;                 // the whole log, as the log box shows it
    bool started = false;        // false when nothing could start (e.g. no dump file in a dump-only run)
    bool cancelled = false;
    int tablesConverted = 0;
    int tablesFailed = 0;
};

class ConversionRun : private ConversionEvents
{
public:
    ConversionRun(Cls_Convertion &converter, RunClock &clock);
    ~ConversionRun() override;

    // RunConversion: returns when every checked table is done or the run was
    // cancelled. The converter's event listener is this run while it lasts.
    RunOutcome run(const RunSettings &settings, RunObserver &observer);

private:
    void Progress(qint32 &ProgressStatus) override;
    void ExecuteInfo(QString &StrSQL) override;

    Cls_Convertion &m_converter;
    RunClock &m_clock;
    // Working state of the run in progress (dump file, observer) lives in the
    // implementation.
    struct State;
    State *m_state = nullptr;
};
