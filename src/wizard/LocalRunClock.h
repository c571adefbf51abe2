// The run's clock as the wizard gives it: the local time of day in the
// system's long time format, and a monotonic millisecond tick.
#pragma once

#include "run/RunClock.h"

#include <QElapsedTimer>

class LocalRunClock : public RunClock
{
public:
    LocalRunClock();

    QString timeOfDay() override;
    quint32 tickCount() override;

    // The system's long time format without its time zone, which a time of
    // day in a log line does not need.
    static QString longTimeFormat();

private:
    QElapsedTimer m_timer;
};
