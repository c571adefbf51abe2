// A thread that, while a run goes, looks for Ctrl-C every few tens of
// milliseconds and then asks the server to stop the statements the run waits
// on. It ends the moment it is stopped, not at its next look: a run that
// ends waits for no sleep (a short run would otherwise end up to one
// interval later than its work).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CancelWatcher
{
public:
    // raised: whether Ctrl-C came; cancel: asks the server to stop, called
    // after each look that finds it raised.
    CancelWatcher(std::function<bool()> raised, std::function<void()> cancel);
    ~CancelWatcher();
    CancelWatcher(const CancelWatcher &) = delete;
    CancelWatcher &operator=(const CancelWatcher &) = delete;

    // Ends the thread; returns once it has.
    void stop();

private:
    void watch();

    std::function<bool()> m_raised;
    std::function<void()> m_cancel;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopped = false;
    std::thread m_thread;
};
