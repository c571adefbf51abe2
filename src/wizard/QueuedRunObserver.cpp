/*
 * Passes a run's reports to the window as closures posted to a mailbox. Rows are only counted in
 * m_rows and posted as one sum, at most about every 20 ms while nothing else is reported. The
 * other reports flush that count first, so rows are posted ahead of whatever followed them.
 */
#include "wizard/QueuedRunObserver.h"

#include "wizard/RunCancel.h"
#include "wizard/WindowMailbox.h"
#include "wizard/WizardRunObserver.h"

namespace {

// Often enough for a display that moves smoothly, rarely enough that the
// window's queue holds a few entries at most.
constexpr qint64 handOnIntervalMs = 20;

} // namespace

QueuedRunObserver::QueuedRunObserver(std::shared_ptr<WindowMailbox> mailbox, WizardRunObserver *window,
                                     const RunCancel &cancel)
    : m_mailbox(std::move(mailbox)), m_window(window), m_cancel(cancel)
{
    // elapsed() has no defined result on a timer that was never started.
    m_sinceHanded.start();
}

QueuedRunObserver::~QueuedRunObserver()
{
    // Rows still held would be lost with this object.
    flush();
}

void QueuedRunObserver::flush()
{
    m_sinceHanded.restart();
    if (m_rows == 0)
        return;
    // The count is copied into the closure because m_rows is zeroed next; m_window is a bare
    // pointer and must still be valid when the closure runs.
    m_mailbox->post([window = m_window, rows = m_rows] { window->rowsReported(rows); });
    m_rows = 0;
}

void QueuedRunObserver::tableStarting(const QString &name)
{
    flush();
    m_mailbox->post([window = m_window, name] { window->tableStarting(name); });
}

void QueuedRunObserver::tableVerifying(const QString &name)
{
    flush();
    m_mailbox->post([window = m_window, name] { window->tableVerifying(name); });
}

void QueuedRunObserver::Progress(qint32 &ProgressStatus)
{
    flush();
    // ProgressStatus refers to the caller's variable, so its present value is captured instead of
    // the reference.
    m_mailbox->post([window = m_window, percentage = ProgressStatus] { window->progress(percentage); });
}

void QueuedRunObserver::ExecuteInfo(QString &StrSQL)
{
    // Every row is one insert statement; the table's other statements
    // (drop, create, key, indexes) are not.
    if (StrSQL.startsWith(QLatin1String("Insert into ")))
        rowReported();
}

void QueuedRunObserver::rowStatementReported(const RowStatementSink::Text &)
{
    rowReported();
}

void QueuedRunObserver::rowReported()
{
    ++m_rows;
    // Tested only when a row arrives: rows at 5, 12 and 21 ms after a flush go out together as 3
    // at the last one.
    if (m_sinceHanded.elapsed() >= handOnIntervalMs)
        flush();
}

void QueuedRunObserver::dumpFileFailed(const QString &message)
{
    flush();
    m_mailbox->post([window = m_window, message] { window->dumpFileFailed(message); });
}

bool QueuedRunObserver::exitConfirmed()
{
    flush();
    // The answer comes from the cancel flag at once, without waiting for the window.
    return m_cancel.requested();
}
