// One piece of the wizard's work that may wait on a server (opening a
// database, the run) on a thread of its own, so that the window keeps
// painting and answering meanwhile. What the work hands back runs on the
// window's thread once the work has returned.
//
// Work that the window gives up (a login the user left the wizard during)
// is left to end on its own: its thread is not waited for, and what it
// hands back goes nowhere.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <thread>

class WindowMailbox;

class BackgroundWork
{
public:
    // receiver: where what the work hands back runs, on its thread.
    explicit BackgroundWork(QObject *receiver);
    // Gives up work still going.
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork &) = delete;
    BackgroundWork &operator=(const BackgroundWork &) = delete;

    // Runs work on a thread of its own; the function it returns runs on the
    // receiver's thread when it has returned. One piece at a time.
    void start(std::function<std::function<void()>()> work);
    bool busy() const { return m_busy; }
    // The work goes on without the window: what it hands back is dropped.
    void abandon();

    // Work given up whose thread has not ended yet, in the whole program.
    static int abandonedRunning();

private:
    QObject *m_receiver;
    // The mailbox of the piece in hand, closed when it is given up.
    std::shared_ptr<WindowMailbox> m_mailbox;
    struct Piece;
    std::shared_ptr<Piece> m_piece;
    std::thread m_thread;
    bool m_busy = false;
};
