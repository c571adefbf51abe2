// The interrupt flag is raised by the signal handler on the thread the
// signal lands on and read by the cancel watcher's thread: built with the
// thread sanitizer, which exits with a failure on any data race, this
// program does just that, as `tabvault convert` does on Ctrl-C.
#include "app/InterruptFlag.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

int main()
{
    InterruptFlag::install();
    std::thread watcher([] {
        while (!InterruptFlag::raised())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::raise(SIGINT);
    watcher.join();
    std::puts(InterruptFlag::raised() ? "raised and seen" : "not raised");
    return InterruptFlag::raised() ? 0 : 1;
}
