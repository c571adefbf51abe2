#include "wizard/BackgroundWork.h"

#include "wizard/WindowMailbox.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<int> abandoned{0};

} // namespace

// Whether the piece's thread has ended and whether the window gave it up,
// decided under one lock so that a piece given up is counted until it ends.
struct BackgroundWork::Piece
{
    std::mutex mutex;
    bool ended = false;
    bool givenUp = false;
};

BackgroundWork::BackgroundWork(QObject *receiver) : m_receiver(receiver) {}

BackgroundWork::~BackgroundWork()
{
    abandon();
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundWork::start(std::function<std::function<void()>()> work)
{
    Q_ASSERT(!m_busy);
    if (m_thread.joinable())
        m_thread.join();
    m_busy = true;
    m_mailbox = WindowMailbox::create(m_receiver);
    m_piece = std::make_shared<Piece>();
    m_thread = std::thread([this, mailbox = m_mailbox, piece = m_piece, work = std::move(work)] {
        std::function<void()> done = work();
        // Runs only while the window has not given the piece up.
        mailbox->post([this, done = std::move(done)] {
            m_busy = false;
            done();
        });
        const std::lock_guard lock(piece->mutex);
        piece->ended = true;
        if (piece->givenUp)
            --abandoned;
    });
}

void BackgroundWork::abandon()
{
    if (!m_busy)
        return;
    m_busy = false;
    m_mailbox->close();
    {
        const std::lock_guard lock(m_piece->mutex);
        if (!m_piece->ended) {
            m_piece->givenUp = true;
            ++abandoned;
        }
    }
    m_thread.detach();
}

int BackgroundWork::abandonedRunning()
{
    return abandoned.load();
}
