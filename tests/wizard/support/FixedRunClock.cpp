/*
 * Returns the current tick before advancing it: 1000, then 4274.
 */
#include "support/FixedRunClock.h"

quint32 FixedRunClock::tickCount()
{
    const quint32 now = tick;
    tick += step;
    return now;
}
