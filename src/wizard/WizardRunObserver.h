// The window's side of a run: what the run reports while it goes on, as
// QueuedRunObserver hands it over on the window's thread, shown on the
// progress page: the table in progress, and the bar and the line under it,
// which both come from the one count of the table's rows and change together.
#pragma once

#include "run/TableProgress.h"

#include <QElapsedTimer>
#include <QString>

class ProgressPage;
class TablesPage;
class WizardDialogs;

class WizardRunObserver
{
public:
    WizardRunObserver(ProgressPage &progress, const TablesPage &tables, WizardDialogs &dialogs);

    // A new run of tableCount checked tables starts now.
    void startRun(int tableCount);

    void tableStarting(const QString &name);
    void tableVerifying(const QString &name);
    // rows more of the table's rows were sent.
    void rowsReported(qint64 rows);
    // The converter's Progress: the share of the table's rows done, in percent.
    void progress(qint32 percentage);
    void dumpFileFailed(const QString &message);

    // How often the bar and the line change at most: often enough to look
    // smooth, seldom enough to cost the run nothing.
    static constexpr qint64 intervalMs = 100;

private:
    // The bar and the line, from the same count; now: also when not yet due.
    void showProgress(bool now);

    ProgressPage &m_progress;
    const TablesPage &m_tables;
    WizardDialogs &m_dialogs;
    TableProgress m_tableProgress;
    QElapsedTimer m_progressTime;
    qint64 m_rowTotal = -1;    // of the table in hand; -1 when not known
    bool m_withRows = true;
    qint32 m_percentage = 0;
    qint64 m_shownMs = -1;
};
