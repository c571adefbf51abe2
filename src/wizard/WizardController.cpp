#include "wizard/WizardController.h"

#include "converter/Converter.h"
#include "engine/core/EventPump.h"
#include "wizard/ConversionWizard.h"
#include "wizard/DestinationPage.h"
#include "wizard/DestinationTexts.h"
#include "wizard/FocusChain.h"
#include "wizard/HelpFileLocation.h"
#include "wizard/RunReportView.h"
#include "wizard/SourcePage.h"
#include "wizard/TablesPage.h"
#include "wizard/WizardDialogs.h"
#include "wizard/WizardServices.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

WizardController::WizardController(ConversionWizard &window, const WizardServices &services)
    : m_window(window),
      m_services(services),
      m_observer(*window.progressPage(), *window.tablesPage(), *services.dialogs,
                 [this] { return isTrue(ExitConfirmed); }),
      m_runDriver(window, *services.clock)
{
}

WizardController::~WizardController()
{
    releaseConverter();
}

void WizardController::formLoad()
{
    m_window.setHelpFile(HelpFileLocation::find(QCoreApplication::applicationDirPath()));
    MyConversion = std::make_unique<Converter>(*m_services.dialogs, *m_services.pump);
    m_window.sourcePage()->setConverter(MyConversion.get());
    m_window.destinationPage()->setConverter(MyConversion.get());
    m_window.tablesPage()->setConverter(MyConversion.get());
    SetWelcomeState(-1);
    CurrentPage = -1;
    // The source page is in place before the window is first shown.
    cmdNextClick();
}

void WizardController::releaseConverter()
{
    m_window.sourcePage()->setConverter(nullptr);
    m_window.destinationPage()->setConverter(nullptr);
    m_window.tablesPage()->setConverter(nullptr);
    MyConversion.reset();   // closes the converter's open connections
}

bool WizardController::pagePasses()
{
    DestinationPage *destination = m_window.destinationPage();
    switch (CurrentPage) {
    case 0: {
        const bool passed = isTrue(m_window.sourcePage()->OpenSource());
        // Whatever the outcome, the destination page follows the scenario.
        destination->FraMySQL->setEnabled(true);
        destination->FraDumpFile->setEnabled(true);
        if (scenario == 0)
            destination->FraDumpFile->setEnabled(false);
        else if (scenario == 1)
            destination->FraMySQL->setEnabled(false);
        destination->setScenario(scenario);
        return passed;
    }
    case 1:
        if (scenario == 0)
            return isTrue(destination->OpenDestination());
        if (scenario == 1) {
            const bool passed = !destination->TxtDestDumpFile->text().isEmpty();
            if (!passed)
                m_services.dialogs->warning(tr("You should enter the destination dump file name"));
            return passed;
        } else {
            const bool haveDumpFile = !destination->TxtDestDumpFile->text().isEmpty();
            // The server is tried even without a dump file name.
            const bool opened = isTrue(destination->OpenDestination());
            const bool passed = haveDumpFile && opened;
            if (!passed)
                m_services.dialogs->warning(DestinationTexts::checkConnectionAndDumpFile(destination->destinationKind()));
            return passed;
        }
    default:
        return true;
    }
}

void WizardController::cmdNextClick()
{
    if (m_inNext || !MyConversion)
        return;
    m_inNext = true;
    if (CurrentPage < 3 && pagePasses()) {
        ++CurrentPage;
        ShowPage(CurrentPage, qint16(CurrentPage - 1));
        m_services.pump->processPendingEvents();
        SetWelcomeState(CurrentPage);
    }
    // The events just processed may have closed the window.
    if (!MyConversion) {
        m_inNext = false;
        return;
    }
    if (CurrentPage == 3) {
        startRun();
        return;
    }
    if (CurrentPage == 2)
        m_window.tablesPage()->FillTableList();
    m_window.focusArrivedPage();
    m_inNext = false;
}

void WizardController::startRun()
{
    m_window.CmdBack->setEnabled(false);
    m_window.CmdNext->setEnabled(false);
    m_window.focusArrivedPage();
    RunStarted = VbTrue;
    MyConversion->EndProgress = VbFalse;
    m_runActive = true;
    m_runDriver.RunConversion(*MyConversion, scenario, m_observer);
    m_runActive = false;
    FinishWizard();
    ShowPage(-1, 3);
    m_runDriver.openLogAtFirstFailure();
    m_inNext = false;
    if (m_closeAfterRun) {
        m_window.close();
        return;
    }
    // A lost server ended the run before its end: the user is told at
    // once, over the log that opens at the table it interrupted.
    if (!m_runDriver.connectionLost().isEmpty())
        m_services.dialogs->critical(
                tr("The connection to the server was lost (%1). The conversion stopped at the table in "
                   "progress; the log says how far each table got.")
                        .arg(m_runDriver.connectionLost()));
}

void WizardController::cmdBackClick()
{
    if (CurrentPage > 0) {
        --CurrentPage;
        SetWelcomeState(CurrentPage);
        ShowPage(CurrentPage, qint16(CurrentPage + 1));
        m_window.focusArrivedPage();
    }
}

void WizardController::cmdCancelClick()
{
    if (!m_services.dialogs->question(tr("Are you sure you want to exit the wizard?")))
        return;
    if (MyConversion)
        MyConversion->EndProgress = VbTrue;
    ExitConfirmed = VbTrue;
    // During the run the window stays; the run stops after the current table.
    if (!isTrue(RunStarted))
        m_window.close();
}

void WizardController::cmdFinishClick()
{
    m_window.close();
}

bool WizardController::closeRequested()
{
    if (m_runActive) {
        // The run holds the converter further down this very call stack, so a
        // confirmed close stops it like Cancel and waits for it to end; the
        // window closes as soon as RunConversion returns.
        if (!isTrue(ExitConfirmed) && !m_services.dialogs->question(tr("Are you sure you want to exit the wizard?")))
            return false;
        if (MyConversion)
            MyConversion->EndProgress = VbTrue;
        ExitConfirmed = VbTrue;
        m_closeAfterRun = true;
        return false;
    }
    if (!isTrue(ExitConfirmed) && !m_services.dialogs->question(tr("Are you sure you want to exit the wizard?")))
        return false;
    releaseConverter();
    return true;
}

void WizardController::SetWelcomeState(qint16 page)
{
    if (page >= 0 && !isTrue(WelcomeHidden)) {
        m_window.PicWelcome->hide();
        WelcomeHidden = VbTrue;
        m_window.CmdBack->setEnabled(true);
    } else if (page == -1) {
        m_window.PicWelcome->show();
        WelcomeHidden = VbFalse;
        m_window.CmdBack->setEnabled(false);
    }
}

void WizardController::ShowPage(qint16 newPage, qint16 oldPage)
{
    if (oldPage >= 0 && oldPage <= 3)
        m_window.fra_progress[oldPage]->hide();
    if (newPage >= 0 && newPage <= 3)
        m_window.fra_progress[newPage]->show();
}

void WizardController::FinishWizard()
{
    ConversionWizard &w = m_window;
    w.CmdCancel->setEnabled(false);
    w.CmdHelp->setEnabled(false);
    w.CmdNext->hide();
    w.CmdFinish->show();
    w.CmdNext->setDefault(false);
    w.CmdFinish->setDefault(true);
    w.TxtMessage->show();
    w.reportView()->setVisible(w.reportView()->TblReport->rowCount() > 0);
    // Whatever the end state shows beside the log comes before the buttons.
    FocusChain::putLast({w.CmdBack, w.CmdNext, w.CmdFinish, w.CmdCancel, w.CmdHelp});
    w.TxtMessage->setFocus(Qt::OtherFocusReason);
    ExitConfirmed = VbTrue;
}
