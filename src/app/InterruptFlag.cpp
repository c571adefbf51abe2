#include "app/InterruptFlag.h"

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace {

// Written by the signal handler, read by the cancel watcher's thread: only a
// lock-free atomic is both safe in a handler and seen across threads.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onInterrupt(int)
{
    interrupted.store(true, std::memory_order_relaxed);
}

} // namespace

void InterruptFlag::install()
{
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the default action is back for the second Ctrl-C.
    // SA_RESTART: a read or write in progress goes on rather than failing.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool InterruptFlag::raised()
{
    return interrupted.load(std::memory_order_relaxed);
}
