// The converter's work held at a moment the test chooses: the worker thread
// stops at the Nth event point of the converter's after holdAt(), until the
// test, on the window's thread, has acted and lets it go on. That is how a
// test presses Cancel at a row of its choosing, however fast the work runs.
#pragma once

#include "engine/core/EventPump.h"

#include <condition_variable>
#include <mutex>

class WorkerGate : public EventPump
{
public:
    // On the worker thread.
    void processPendingEvents() override;

    // From the window's thread: hold at the nth event point from now.
    void holdAt(int n);
    // Whether the worker waits at the gate now.
    bool held() const;
    // Lets a held worker go on; later points pass.
    void release();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_left = 0;        // event points before the hold; 0: none
    bool m_held = false;
};
