#include "wizard/RunCancel.h"

#include "converter/Converter.h"

RunCancel::~RunCancel()
{
    joinCanceller();
}

void RunCancel::joinCanceller()
{
    if (m_canceller.joinable())
        m_canceller.join();
}

void RunCancel::reset()
{
    joinCanceller();
    m_requested = false;
    const std::lock_guard lock(m_mutex);
    m_taken = false;
}

void RunCancel::request()
{
    if (m_requested.exchange(true) || !m_converter)
        return;
    // A server that does not answer holds the request up to a second or so;
    // the window must not wait with it.
    m_canceller = std::thread([this] {
        const std::lock_guard lock(m_mutex);
        if (!m_taken)
            m_converter->cancelRunningStatements();
    });
}

void RunCancel::processPendingEvents()
{
    if (m_alsoPump)
        m_alsoPump->processPendingEvents();
    if (!m_requested.load() || !m_converter)
        return;
    m_converter->EndProgress = VbTrue;
    const std::lock_guard lock(m_mutex);
    m_taken = true;
}
