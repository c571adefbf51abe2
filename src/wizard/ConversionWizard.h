// The main window: a wizard of four pages stacked in one area (source,
// destination, table selection, progress), the log box over them, a row of
// navigation buttons and a menu bar. Its controller (WizardController)
// drives the pages and holds the wizard's state and its one converter.
#pragma once

#include "engine/core/DestinationKind.h"
#include "engine/core/VbBoolean.h"
#include "wizard/WizardServices.h"

#include <QMainWindow>
#include <array>
#include <memory>

class Converter;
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
class WizardController;

class ConversionWizard : public QMainWindow
{
    Q_OBJECT

public:
    explicit ConversionWizard(const WizardServices &services = {}, QWidget *parent = nullptr);
    ~ConversionWizard() override;

    // The state of the wizard, for the pages' owner and for tests.
    qint16 currentPage() const;
    qint16 currentScenario() const;
    VbBoolean isExitConfirmed() const;
    VbBoolean isRunStarted() const;
    VbBoolean isWelcomeHidden() const;
    Converter *conversion() const;
    // True from the start of the run until RunConversion returns.
    bool runActive() const;
    // True while work that may wait on a server goes on (Test Connection,
    // the login, the run); the window answers meanwhile.
    bool busy() const;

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

    // The first field of the page just shown takes the focus.
    void focusArrivedPage();
    // Lays the window out now, as it will be painted.
    void activateLayouts();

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
    void showHelp();
    void showAbout();
    // The window's own size, centred, where the screen holds it; else shrunk
    // to the screen, the page area scrolling.
    void fitToScreen();
    // The window's own size, grown to what its pages need at the user's font.
    QSize wantedSize() const;
    // The page area's height: its own, or the tallest page's least height.
    int pageAreaNeeds() const;
    // Every text that names the destination's kind follows the chosen kind.
    void nameDestination(DestinationKind kind);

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

    bool m_fittedOnShow = false;
    QScrollArea *m_pageScroll = nullptr;
    std::unique_ptr<WizardController> m_controller;
};
