#include "wizard/WindowMailbox.h"

#include <QThread>

std::shared_ptr<WindowMailbox> WindowMailbox::create(QObject *receiver)
{
    return std::shared_ptr<WindowMailbox>(new WindowMailbox(receiver));
}

void WindowMailbox::post(std::function<void()> f)
{
    const std::lock_guard lock(m_mutex);
    if (!m_receiver)
        return;
    // Held while posting: close() on the receiver's thread waits for it, so
    // the receiver is never posted to once it is going.
    QMetaObject::invokeMethod(
            m_receiver,
            [self = shared_from_this(), f = std::move(f)] {
                if (!self->isClosed())
                    f();
            },
            Qt::QueuedConnection);
}

void WindowMailbox::close()
{
    const std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
}

bool WindowMailbox::isClosed() const
{
    const std::lock_guard lock(m_mutex);
    return m_receiver == nullptr;
}

bool WindowMailbox::onReceiverThread() const
{
    const std::lock_guard lock(m_mutex);
    return m_receiver && m_receiver->thread() == QThread::currentThread();
}
