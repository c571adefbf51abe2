// The run's sense of time: the stamp of a log line and a millisecond tick for
// the elapsed time. Injected so that tests get the same log every time.
#pragma once

#include <QString>

class RunClock
{
public:
    virtual ~RunClock() = default;
    // The current local time of day in the regional long-time format.
    virtual QString timeOfDay() = 0;
    // Milliseconds from some fixed start.
    virtual quint32 tickCount() = 0;
};
