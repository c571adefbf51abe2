/*
 * Reads the wall clock for display and, for ticks, a monotonic timer started at construction, so a
 * changed system time leaves the ticks alone.
 */
#include "wizard/LocalRunClock.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>

LocalRunClock::LocalRunClock()
{
    m_timer.start();
}

QString LocalRunClock::timeOfDay()
{
    return QLocale::system().toString(QTime::currentTime(), longTimeFormat());
}

quint32 LocalRunClock::tickCount()
{
    // Cut to 32 bits, the count starts again at 0 after 4294967296 ms, about 49.7 days.
    return static_cast<quint32>(m_timer.elapsed());
}

QString LocalRunClock::longTimeFormat()
{
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    // "HH:mm:ss t" becomes "HH:mm:ss " here, and trimmed() takes the last blank.
    format.replace(zone, QStringLiteral(" "));
    return format.trimmed();
}
