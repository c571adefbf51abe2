/*
 * One thread sets a countdown under the mutex; the other counts it down and sleeps on the
 * condition variable.
 */
#include "support/WorkerGate.h"

void WorkerGate::processPendingEvents()
{
    std::unique_lock lock(m_mutex);
    // After holdAt(3) two calls return here and the third, reaching 0, waits.
    if (m_left == 0 || --m_left > 0)
        return;
    m_held = true;
    m_changed.wait(lock, [this] { return !m_held; });
}

void WorkerGate::holdAt(int n)
{
    const std::lock_guard lock(m_mutex);
    m_left = n;
}

bool WorkerGate::held() const
{
    const std::lock_guard lock(m_mutex);
    return m_held;
}

void WorkerGate::release()
{
    {
        const std::lock_guard lock(m_mutex);
        m_held = false;
        // Cancels a countdown still running.
        m_left = 0;
    }
    m_changed.notify_all();
}
