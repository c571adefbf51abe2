#include "run/ConversionRun.h"

#include "connectivity/converter/Cls_Convertion.h"
#include "run/RunClock.h"
#include "run/RunObserver.h"

// Placeholder until the run is written.
struct ConversionRun::State {};

ConversionRun::ConversionRun(Cls_Convertion &converter, RunClock &clock) : m_converter(converter), m_clock(clock) {}
ConversionRun::~ConversionRun() = default;
RunOutcome ConversionRun::run(const RunSettings &, RunObserver &) { return {}; }
void ConversionRun::Progress(qint32 &) {}
void ConversionRun::ExecuteInfo(QString &) {}
