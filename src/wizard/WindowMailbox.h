// The way from the wizard's worker threads back to the window: a function
// posted from any thread runs on the window's thread, after everything posted
// before it, unless the mailbox was closed in between (the window went away,
// or gave the work up). Shared by the window and the work it starts, so that
// a worker the window no longer waits for can still post, to no one.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <mutex>

class WindowMailbox : public std::enable_shared_from_this<WindowMailbox>
{
public:
    // receiver: the object on the window's thread the functions run at.
    static std::shared_ptr<WindowMailbox> create(QObject *receiver);

    // From any thread; f runs on the receiver's thread, in the order posted.
    void post(std::function<void()> f);
    // On the receiver's thread: nothing posted runs any more.
    void close();
    bool isClosed() const;
    // True on the receiver's thread.
    bool onReceiverThread() const;

private:
    explicit WindowMailbox(QObject *receiver) : m_receiver(receiver) {}

    mutable std::mutex m_mutex;
    QObject *m_receiver;   // null once closed
};
