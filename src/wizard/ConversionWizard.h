// The main window: a wizard of four pages stacked in one area (source,
// destination, table selection, progress), the log box over them, a row of
// navigation buttons and a menu bar. It holds the wizard's state and its one
// converter, drives the pages (Next, Back, Cancel, Finish) and runs the
// conversion when the user leaves the table selection page.
#pragma once

#include "engine/core/DestinationKind.h"
#include "engine/core/VbBoolean.h"
#include "run/RunObserver.h"
#include "run/TableProgress.h"
#include "wizard/WizardServices.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <array>
#include <memory>

class Cls_Convertion;
class DestinationPage;
class HelpWindow;
class ProgressPage;
class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class RunReportView;
class QScrollArea;
class SourcePage;
class TablesPage;

class ConversionWizard : public QMainWindow, private RunObserver
{
    Q_OBJECT

public:
    explicit ConversionWizard(const WizardServices &services = {}, QWidget *parent = nullptr);
    ~ConversionWizard() override;

    // The state of the wizard, for the pages' owner and for tests.
    qint16 currentPage() const { return CurrentPage; }
    qint16 currentScenario() const { return scenario; }
    VbBoolean isExitConfirmed() const { return ExitConfirmed; }
    VbBoolean isRunStarted() const { return RunStarted; }
    VbBoolean isWelcomeHidden() const { return WelcomeHidden; }
    Cls_Convertion *conversion() const { return MyConversion.get(); }
    // True from the start of the run until RunConversion returns.
    bool runActive() const { return m_runActive; }

    // The help file: varnok.html beside the program or in its installed data
    // folder (HelpFileLocation), set at start-up.
    QString helpFile() const { return m_helpFile; }
    void setHelpFile(const QString &path) { m_helpFile = path; }
    HelpWindow *helpWindow() const { return m_helpWindow; }

    SourcePage *sourcePage() const { return m_sourcePage; }
    DestinationPage *destinationPage() const { return m_destinationPage; }
    TablesPage *tablesPage() const { return m_tablesPage; }
    ProgressPage *progressPage() const { return m_progressPage; }
    // The closing report, shown above the log at the end of a run.
    RunReportView *reportView() const { return m_reportView; }

    QLabel *PicWelcome;
    std::array<QWidget *, 4> fra_progress;
    QPlainTextEdit *TxtMessage;
    QPushButton *CmdBack;
    QPushButton *CmdNext;
    QPushButton *CmdFinish;
    QPushButton *CmdCancel;
    QPushButton *CmdHelp;
    QMenu *File;
    QAction *Open;
    QAction *Exit;
    QMenu *Help;
    QAction *About;
    QAction *Content;

protected:
    // Form Unload: every way of closing the window comes here.
    void closeEvent(QCloseEvent *event) override;
    // Enter presses the focused button, else Next (Finish at the end); Esc Cancel.
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void formLoad();
    void cmdNextClick();
    void cmdBackClick();
    void cmdCancelClick();
    void cmdFinishClick();
    void SetWelcomeState(qint16 page);
    void ShowPage(qint16 newPage, qint16 oldPage);
    void FinishWizard();
    void RunConversion();
    void releaseConverter();
    void showHelp();
    void showAbout();
    // The window's own size, centred, where the screen holds it; else shrunk
    // to the screen, the page area scrolling.
    void fitToScreen();
    // The first field of the page just shown takes the focus.
    void focusArrivedPage();
    // The progress page's line under the bar; now: also when not yet due.
    void showTableProgress(bool now);
    // The log opens at the first line that tells of a failure, else at its end.
    void openLogAtFirstFailure();
    // Every text that names the destination's kind follows the chosen kind.
    void nameDestination(DestinationKind kind);

    // RunObserver: the window's side of the run.
    void tableStarting(const QString &name) override;
    void tableVerifying(const QString &name) override;
    void ExecuteInfo(QString &StrSQL) override;
    void rowStatementReported(const RowStatementSink::Text &statement) override;
    void Progress(qint32 &ProgressStatus) override;
    void dumpFileFailed(const QString &message) override;
    bool exitConfirmed() override;

    struct OwnServices;
    std::unique_ptr<OwnServices> m_own;
    WizardServices m_services;

    SourcePage *m_sourcePage;
    DestinationPage *m_destinationPage;
    TablesPage *m_tablesPage;
    ProgressPage *m_progressPage;
    RunReportView *m_reportView = nullptr;
    HelpWindow *m_helpWindow = nullptr;
    QString m_helpFile;

    qint16 CurrentPage = -1;
    qint16 scenario = 0;              // 0 the server, 1 the dump file only, 2 both
    VbBoolean ExitConfirmed = VbFalse;
    VbBoolean RunStarted = VbFalse;
    VbBoolean WelcomeHidden = VbFalse;
    std::unique_ptr<Cls_Convertion> MyConversion;

    bool m_runActive = false;
    // A close confirmed during the run waits for the run to end.
    bool m_closeAfterRun = false;
    // Next lets events be processed; a second press in that moment is dropped.
    bool m_inNext = false;
    bool m_fittedOnShow = false;
    TableProgress m_tableProgress;
    QElapsedTimer m_progressTime;
    int m_logFirstFailureLine = -1;
    QString m_connectionLost;   // why the server went away during the run, if it did
    QScrollArea *m_pageScroll = nullptr;
};
