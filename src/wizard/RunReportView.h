// The closing report on the wizard's last page, above the log: a table with
// one line per checked table (the ones that did not arrive whole first), the
// files the run wrote, and a button that saves the log and the report.
#pragma once

#include "run/RunReport.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QTableWidget;
class WizardDialogs;

class RunReportView : public QFrame
{
    Q_OBJECT

public:
    explicit RunReportView(WizardDialogs &dialogs, QWidget *parent = nullptr);

    // Shows the report of a run; the log is what the save button saves with
    // it, to proposed unless the user names another file.
    void showReport(const RunReport &report, const QString &log, const QString &proposed = QString());
    // A run that ended before it had a report: the log alone can be saved.
    void showLogOnly(const QString &log, const QString &proposed = QString());
    // Whether there is anything to show: a report or a log to save.
    bool hasContent() const;
    // Asks where to save, then writes the log and the report there as text.
    void saveLogAndReport();

    QTableWidget *TblReport;
    QLabel *LblFiles;
    QPushButton *CmdSaveReport;

private:
    // The table as tall as its lines, up to a share of the page.
    void fitRows();
    // Nine tables and their totals, at the usual font; more scroll in the table.
    static constexpr int maximumReportHeight = 220;

    WizardDialogs &m_dialogs;
    RunReport m_report;
    bool m_withReport = false;
    QString m_log;
    QString m_proposed;
};
