// The run's clock on a real machine: the local time of day as "HH:mm:ss"
// (24 hours, whatever the regional settings, so that logs of different
// machines read alike and sort) and a monotonic millisecond tick.
#pragma once

#include "run/RunClock.h"

#include <QElapsedTimer>

class SystemRunClock : public RunClock
{
public:
    SystemRunClock();
    QString timeOfDay() override;
    quint32 tickCount() override;

private:
    QElapsedTimer m_timer;
};
