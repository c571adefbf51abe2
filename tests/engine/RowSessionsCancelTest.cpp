// Ctrl-C asks the row sessions' servers to stop from a watcher thread while
// the run's own thread opens and closes those sessions: the two must never
// meet on a session being freed.
#include "converter/RowSessions.h"
#include "memory/MemoryDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(RowSessionsCancel, aCancelFromAnotherThreadNeverMeetsASessionBeingClosed)
{
    MemoryDatabase::publish(QStringLiteral("row-sessions-cancel"), std::make_shared<MemoryDatabase>());
    RowSessions sessions;
    std::atomic<bool> done{false};
    std::atomic<int> cancels{0};
    std::thread watcher([&] {
        while (!done.load()) {
            sessions.cancelRunning();
            ++cancels;
        }
    });
    // Rounds go on until the watcher has had its turn often enough, within a bound.
    for (int round = 0; round < 100000 && (round < 300 || cancels.load() < 1000); ++round) {
        EXPECT_EQ(sessions.openUpTo(3, QStringLiteral("Provider=Tabvault.Memory;Data Source=row-sessions-cancel"), {}),
                  3);
        sessions.close();
    }
    done = true;
    watcher.join();
    EXPECT_GT(cancels.load(), 0);
    MemoryDatabase::withdraw(QStringLiteral("row-sessions-cancel"));
}
