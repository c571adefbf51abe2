#include "wizard/WizardRunObserver.h"

#include "wizard/ProgressPage.h"
#include "wizard/TablesPage.h"
#include "wizard/WizardDialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

WizardRunObserver::WizardRunObserver(ProgressPage &progress, const TablesPage &tables, WizardDialogs &dialogs,
                                     std::function<bool()> exitConfirmed)
    : m_progress(progress), m_tables(tables), m_dialogs(dialogs), m_exitConfirmed(std::move(exitConfirmed))
{
}

void WizardRunObserver::startRun(int tableCount)
{
    m_tableProgress.startRun(tableCount);
    m_progressTime.start();
}

void WizardRunObserver::tableStarting(const QString &name)
{
    m_progress.LblProgressStatus->setText(QCoreApplication::translate("ConversionWizard", "Processing table '%1'").arg(name));
    m_progress.LblProgressStatus->adjustSize();
    m_tableProgress.startTable(m_tables.rowCountOf(name), !m_tables.ChkNoData->isChecked(), m_progressTime.elapsed());
    showTableProgress(true);
}

void WizardRunObserver::tableVerifying(const QString &name)
{
    m_progress.LblProgressStatus->setText(QCoreApplication::translate("ConversionWizard", "Verifying table '%1'").arg(name));
    m_progress.LblProgressStatus->adjustSize();
}

void WizardRunObserver::ExecuteInfo(QString &StrSQL)
{
    m_tableProgress.statementReported(StrSQL);
    showTableProgress(false);
}

void WizardRunObserver::rowStatementReported(const RowStatementSink::Text &)
{
    m_tableProgress.rowReported();
    showTableProgress(false);
}

void WizardRunObserver::showTableProgress(bool now)
{
    // Looked at once per statement: the clock is cheap, the label is not.
    const qint64 elapsed = m_progressTime.elapsed();
    if (m_tableProgress.due(elapsed) || now)
        m_progress.LblProgressDetail->setText(m_tableProgress.text(elapsed));
}

void WizardRunObserver::Progress(qint32 &ProgressStatus)
{
    // The bar refuses a value outside 0 to 100 and keeps the one it has.
    m_progress.Pbar->setValue(ProgressStatus);
    m_tableProgress.percentageDone(ProgressStatus);
    // The last rows of a table are always shown, however soon they come.
    showTableProgress(ProgressStatus == 100);
}

void WizardRunObserver::dumpFileFailed(const QString &message)
{
    m_dialogs.warning(message);
}

bool WizardRunObserver::exitConfirmed()
{
    return m_exitConfirmed();
}
