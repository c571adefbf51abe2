#include "wizard/WizardRunDriver.h"

#include "converter/Converter.h"
#include "run/ConversionRun.h"
#include "run/RejectsFile.h"
#include "wizard/ConversionWizard.h"
#include "wizard/DestinationPage.h"
#include "wizard/RunReportView.h"
#include "wizard/SourcePage.h"
#include "wizard/TablesPage.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

WizardRunDriver::WizardRunDriver(ConversionWizard &window) : m_window(window) {}

RunSettings WizardRunDriver::settings(Converter &converter, qint16 scenario, int *checkedCount) const
{
    const TablesPage &tables = *m_window.tablesPage();
    RunSettings settings;
    settings.tables = tables.entries();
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
    int checked = 0;
    for (RunTableEntry &entry : settings.tables) {
        entry.checked = entry.checked || content.contains(entry.name);
        checked += entry.checked ? 1 : 0;
    }
    *checkedCount = checked;
    return settings;
}

void WizardRunDriver::showOutcome(const RunOutcome &outcome, const RunSettings &settings)
{
    // The log ends its lines with CR LF, as the dump file does; the box shows
    // lines, not carriage returns.
    QString shown = outcome.log;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_window.TxtMessage->setPlainText(shown);
    m_logFirstFailureLine = outcome.firstFailureLine;
    m_connectionLost = outcome.connectionLost;
    m_reported = outcome.started;
    // The log is offered for saving beside the dump file, else beside the source.
    const QString beside = settings.scenario != 0 && !settings.TxtDestDumpFile.isEmpty() ? settings.TxtDestDumpFile
                                                                                         : settings.TxtSourceDB;
    const QFileInfo place(beside);
    const QString proposed = place.dir().filePath(QFileInfo(settings.TxtSourceDB).completeBaseName()
                                                  + QStringLiteral(" conversion log.txt"));
    if (outcome.started)
        m_window.reportView()->showReport(outcome.report, outcome.log, proposed);
    else if (!outcome.log.isEmpty())
        m_window.reportView()->showLogOnly(outcome.log, proposed);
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
