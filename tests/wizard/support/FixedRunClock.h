// A clock that gives the same log every time: a fixed time of day, and ticks
// that advance by a fixed step on every reading.
#pragma once

#include "run/RunClock.h"

class FixedRunClock : public RunClock
{
public:
    QString timeOfDay() override { return time; }
    quint32 tickCount() override;

    QString time = QStringLiteral("14:05:09");
    quint32 tick = 1000;
    quint32 step = 3274;
};
