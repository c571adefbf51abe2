// The window's side of a run: what the run reports while it goes on, shown
// on the progress page (the table in progress, the bar, the line under it)
// and the user's answer to whether the run is to stop.
#pragma once

#include "run/RunObserver.h"
#include "run/TableProgress.h"

#include <QElapsedTimer>
#include <functional>

class ProgressPage;
class TablesPage;
class WizardDialogs;

class WizardRunObserver : public RunObserver
{
public:
    // exitConfirmed: ExitConfirmed of the window, read after every table.
    WizardRunObserver(ProgressPage &progress, const TablesPage &tables, WizardDialogs &dialogs,
                      std::function<bool()> exitConfirmed);

    // A new run of tableCount checked tables starts now.
    void startRun(int tableCount);

    void tableStarting(const QString &name) override;
    void tableVerifying(const QString &name) override;
    void ExecuteInfo(QString &StrSQL) override;
    void rowStatementReported(const RowStatementSink::Text &statement) override;
    void Progress(qint32 &ProgressStatus) override;
    void dumpFileFailed(const QString &message) override;
    bool exitConfirmed() override;

private:
    // The progress page's line under the bar; now: also when not yet due.
    void showTableProgress(bool now);

    ProgressPage &m_progress;
    const TablesPage &m_tables;
    WizardDialogs &m_dialogs;
    std::function<bool()> m_exitConfirmed;
    TableProgress m_tableProgress;
    QElapsedTimer m_progressTime;
};
