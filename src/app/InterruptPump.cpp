#include "app/InterruptPump.h"

#include "app/InterruptFlag.h"
#include "converter/Converter.h"

#include <utility>

void InterruptPump::processPendingEvents()
{
    if (!m_converter || !InterruptFlag::raised())
        return;
    m_converter->EndProgress = VbTrue;
    const std::lock_guard lock(m_mutex);
    if (std::exchange(m_taken, true))
        return;
    // Batches started on the row sessions before now may still wait on the
    // server: they are the last the cancel stops.
    m_converter->cancelRunningStatements();
}

void InterruptPump::cancelRunning()
{
    const std::lock_guard lock(m_mutex);
    if (!m_taken && m_converter)
        m_converter->cancelRunningStatements();
}
