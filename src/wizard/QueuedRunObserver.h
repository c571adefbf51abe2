// The run's observer on the worker thread: everything the run reports goes
// to the window's WizardRunObserver through the mailbox, in the order the
// converter raised it. The rows' statements, one each, are counted here and
// handed on as a number before whatever comes next and at least every few
// tens of milliseconds, so that a table of millions of rows never floods the
// window's queue. Whether the run is to stop is the cancel's answer.
#pragma once

#include "run/RunObserver.h"

#include <QElapsedTimer>
#include <memory>

class RunCancel;
class WindowMailbox;
class WizardRunObserver;

class QueuedRunObserver : public RunObserver
{
public:
    QueuedRunObserver(std::shared_ptr<WindowMailbox> mailbox, WizardRunObserver *window, const RunCancel &cancel);
    ~QueuedRunObserver() override;

    void tableStarting(const QString &name) override;
    void tableVerifying(const QString &name) override;
    void Progress(qint32 &ProgressStatus) override;
    void ExecuteInfo(QString &StrSQL) override;
    void rowStatementReported(const RowStatementSink::Text &statement) override;
    void dumpFileFailed(const QString &message) override;
    bool exitConfirmed() override;
    // Hands on the rows counted but not yet handed on.
    void flush();

private:
    void rowReported();

    std::shared_ptr<WindowMailbox> m_mailbox;
    WizardRunObserver *m_window;   // used on the window's thread only
    const RunCancel &m_cancel;
    qint64 m_rows = 0;             // counted, not yet handed on
    QElapsedTimer m_sinceHanded;
};
