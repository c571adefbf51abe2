#include "wizard/WizardRunObserver.h"

#include "wizard/ProgressPage.h"
#include "wizard/TablesPage.h"
#include "wizard/WizardDialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ConversionWizard", text);
}

} // namespace

WizardRunObserver::WizardRunObserver(ProgressPage &progress, const TablesPage &tables, WizardDialogs &dialogs)
    : m_progress(progress), m_tables(tables), m_dialogs(dialogs)
{
}

void WizardRunObserver::startRun(int tableCount)
{
    m_tableProgress.startRun(tableCount);
    m_progressTime.start();
    m_shownMs = -1;
}

void WizardRunObserver::tableStarting(const QString &name)
{
    m_progress.LblProgressStatus->setText(tr("Processing table '%1'").arg(name));
    m_progress.LblProgressStatus->adjustSize();
    m_rowTotal = m_tables.rowCountOf(name);
    m_withRows = !m_tables.ChkNoData->isChecked();
    m_percentage = 0;
    m_tableProgress.startTable(m_rowTotal, m_withRows, m_progressTime.elapsed());
    showProgress(true);
}

void WizardRunObserver::tableVerifying(const QString &name)
{
    m_progress.LblProgressStatus->setText(tr("Verifying table '%1'").arg(name));
    m_progress.LblProgressStatus->adjustSize();
}

void WizardRunObserver::rowsReported(qint64 rows)
{
    for (qint64 i = 0; i < rows; ++i)
        m_tableProgress.rowReported();
    showProgress(false);
}

void WizardRunObserver::progress(qint32 percentage)
{
    // A value outside 0 to 100 is no share of the rows: nothing changes.
    if (percentage < 0 || percentage > 100)
        return;
    m_percentage = percentage;
    m_tableProgress.percentageDone(percentage);
    // The last rows of a table are always shown, however soon they come.
    showProgress(percentage == 100);
}

void WizardRunObserver::showProgress(bool now)
{
    const qint64 elapsed = m_progressTime.elapsed();
    if (!now && m_shownMs >= 0 && elapsed - m_shownMs < intervalMs)
        return;
    m_shownMs = elapsed;
    // The bar shows the rows of the line; where the table's rows are not
    // known, the converter's share of them.
    int value = -1;
    if (m_withRows)
        value = m_rowTotal > 0 ? int(m_tableProgress.rowsDone() * 100 / m_rowTotal) : m_percentage;
    m_progress.showProgress(m_tableProgress.text(elapsed), value);
}

void WizardRunObserver::dumpFileFailed(const QString &message)
{
    m_dialogs.warning(message);
}
