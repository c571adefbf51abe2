// A confirmed Cancel as the converter takes it while its work goes on on a
// thread of the wizard's: the converter's event pump there. Cancel (the
// button, Esc, closing the window) asks at once, from the window's thread:
// the statements the server is running are asked to stop there and then,
// on a thread of the cancel's own so that the window never waits on a
// server, and the worker turns the request into EndProgress at its next
// look, as the command line turns Ctrl-C into it (InterruptPump).
//
// Once the worker has taken the cancel, what it sends (the rest of the
// table in progress: the rows kept for their batch, the commit, the keys)
// is not stopped: the mutex orders the request to the server and the taking.
#pragma once

#include "engine/core/EventPump.h"

#include <atomic>
#include <mutex>
#include <thread>

class Converter;

class RunCancel : public EventPump
{
public:
    RunCancel() = default;
    ~RunCancel() override;
    RunCancel(const RunCancel &) = delete;
    RunCancel &operator=(const RunCancel &) = delete;

    void setConverter(Converter *converter) { m_converter = converter; }
    // Called at each event point before the cancel is looked at; null for none.
    void setAlsoPump(EventPump *pump) { m_alsoPump = pump; }

    // Before a piece of work: no cancel asked.
    void reset();
    // From the window's thread: the user confirmed Cancel.
    void request();
    bool requested() const { return m_requested.load(); }

    // On the converter's thread: takes a requested cancel as EndProgress.
    void processPendingEvents() override;

private:
    void joinCanceller();

    Converter *m_converter = nullptr;
    EventPump *m_alsoPump = nullptr;
    std::atomic<bool> m_requested{false};
    std::mutex m_mutex;   // guards m_taken against the canceller
    bool m_taken = false;
    std::thread m_canceller;
};
