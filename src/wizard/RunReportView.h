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

    // Shows the report of a run; the log is what the save button saves with it.
    void showReport(const RunReport &report, const QString &log);
    // Asks where to save, then writes the log and the report there as text.
    void saveLogAndReport();

    QTableWidget *TblReport;
    QLabel *LblFiles;
    QPushButton *CmdSaveReport;

private:
    WizardDialogs &m_dialogs;
    RunReport m_report;
    QString m_log;
};
