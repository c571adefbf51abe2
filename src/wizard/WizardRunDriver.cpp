#include "wizard/WizardRunDriver.h"

#include "converter/Converter.h"
#include "run/ConversionRun.h"
#include "run/RejectsFile.h"
#include "wizard/ConversionWizard.h"
#include "wizard/DestinationPage.h"
#include "wizard/RunReportView.h"
#include "wizard/SourcePage.h"
#include "wizard/TablesPage.h"
#include "wizard/WizardRunObserver.h"

#include <QCheckBox>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

WizardRunDriver::WizardRunDriver(ConversionWizard &window, RunClock &clock) : m_window(window), m_clock(clock) {}

void WizardRunDriver::RunConversion(Converter &converter, qint16 scenario, WizardRunObserver &observer)
{
    const TablesPage &tables = *m_window.tablesPage();
    RunSettings settings;
    settings.tables = tables.entries();
    // Without entries there is nothing to run: no file, no database, no log.
    if (settings.tables.isEmpty())
        return;
    settings.scenario = scenario;
    settings.ChkNoData = tables.ChkNoData->isChecked() ? 1 : 0;
    settings.ChkDropTables = tables.ChkDropTables->isChecked() ? 1 : 0;
    settings.ChkDesign = tables.ChkDesign->isChecked() ? 1 : 0;
    settings.ChkKeepCase = tables.ChkKeepCase->isChecked() ? 1 : 0;
    settings.TxtSourceDB = m_window.sourcePage()->TxtSourceDB->text();
    settings.TxtDestDumpFile = m_window.destinationPage()->TxtDestDumpFile->text();
    settings.databaseName = m_window.destinationPage()->databaseName();
    settings.verify = tables.ChkVerify->isChecked();
    // Beside the dump file when there is one, else beside the source.
    settings.rejectsFile =
            RejectsFile::defaultPath(scenario == 2 ? settings.TxtDestDumpFile : QString(), settings.TxtSourceDB);
    for (RunTableEntry &entry : settings.tables)
        entry.rows = tables.rowCountOf(entry.name);
    // A checked table's multi-value, attachment and version-history content
    // goes with it, or the table would arrive with only the content's keys.
    QStringList content;
    for (const RunTableEntry &entry : std::as_const(settings.tables)) {
        if (entry.checked)
            content << converter.ContentTablesOf(entry.name);
    }
    for (RunTableEntry &entry : settings.tables)
        entry.checked = entry.checked || content.contains(entry.name);

    int checked = 0;
    for (const RunTableEntry &entry : std::as_const(settings.tables))
        checked += entry.checked ? 1 : 0;
    observer.startRun(checked);

    ConversionRun run(converter, m_clock);
    const RunOutcome outcome = run.run(settings, observer);
    // The log ends its lines with CR LF, as the dump file does; the box shows
    // lines, not carriage returns.
    QString shown = outcome.log;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_window.TxtMessage->setPlainText(shown);
    m_logFirstFailureLine = outcome.firstFailureLine;
    m_connectionLost = outcome.connectionLost;
    if (outcome.started)
        m_window.reportView()->showReport(outcome.report, outcome.log);
}

void WizardRunDriver::openLogAtFirstFailure()
{
    QPlainTextEdit *box = m_window.TxtMessage;
    // The box must have its final size before it can scroll to a line.
    m_window.activateLayouts();
    QTextCursor cursor = box->textCursor();
    cursor.movePosition(QTextCursor::End);
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    if (m_logFirstFailureLine < 0)
        return;
    // Coming up from the end, the failure's line stops at the top of the box.
    const QTextBlock block = box->document()->findBlockByNumber(m_logFirstFailureLine);
    if (!block.isValid())
        return;
    cursor.setPosition(block.position());
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
}
