#include "app/CancelWatcher.h"

namespace {

// Soon enough that a cancel feels immediate; once asked, the server needs
// longer before it is worth asking again.
constexpr std::chrono::milliseconds lookInterval(50);
constexpr std::chrono::milliseconds askAgainInterval(200);

} // namespace

CancelWatcher::CancelWatcher(std::function<bool()> raised, std::function<void()> cancel)
    : m_raised(std::move(raised)), m_cancel(std::move(cancel)), m_thread([this] { watch(); })
{
}

CancelWatcher::~CancelWatcher()
{
    stop();
}

void CancelWatcher::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CancelWatcher::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopped) {
        const bool raised = m_raised();
        if (raised) {
            lock.unlock();
            m_cancel();
            lock.lock();
        }
        m_wake.wait_for(lock, raised ? askAgainInterval : lookInterval, [this] { return m_stopped; });
    }
}
