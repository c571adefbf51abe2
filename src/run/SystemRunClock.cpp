#include "run/SystemRunClock.h"

#include <QTime>

SystemRunClock::SystemRunClock()
{
    m_timer.start();
}

QString SystemRunClock::timeOfDay()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

quint32 SystemRunClock::tickCount()
{
    // Wraps after 49 days like any 32-bit tick; the run subtracts modulo 2^32.
    return quint32(m_timer.elapsed());
}
