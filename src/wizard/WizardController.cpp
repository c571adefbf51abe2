#include "wizard/WizardController.h"

#include "converter/Converter.h"
#include "engine/core/EventPump.h"
#include "run/ConversionRun.h"
#include "run/RunClock.h"
#include "wizard/ConversionWizard.h"
#include "wizard/DestinationPage.h"
#include "wizard/DestinationTexts.h"
#include "wizard/FocusChain.h"
#include "wizard/HelpFileLocation.h"
#include "wizard/ProgressPage.h"
#include "wizard/QueuedRunObserver.h"
#include "wizard/RunReportView.h"
#include "wizard/SourcePage.h"
#include "wizard/TablesPage.h"
#include "wizard/WindowMailbox.h"
#include "wizard/WizardConversion.h"
#include "wizard/WizardDialogs.h"
#include "wizard/WizardServices.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

WizardController::WizardController(ConversionWizard &window, const WizardServices &services)
    : m_window(window),
      m_services(services),
      m_mailbox(WindowMailbox::create(this)),
      m_observer(*window.progressPage(), *window.tablesPage(), *services.dialogs),
      m_runDriver(window),
      m_work(this)
{
}

WizardController::~WizardController()
{
    // Nothing a worker posts reaches the window from here on.
    m_mailbox->close();
    releaseConverter();
}

Converter *WizardController::conversion() const
{
    return MyConversion ? &MyConversion->converter : nullptr;
}

void WizardController::formLoad()
{
    m_window.setHelpFile(HelpFileLocation::find(QCoreApplication::applicationDirPath()));
    MyConversion = std::make_shared<WizardConversion>(*m_services.dialogs, m_mailbox, m_services.workerPump);
    m_window.sourcePage()->setConverter(conversion());
    m_window.destinationPage()->setConverter(conversion());
    m_window.tablesPage()->setConverter(conversion());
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
    // A login still going is left to end on its own; its converter goes with it.
    m_work.abandon();
    MyConversion.reset();   // closes the converter's open connections
}

void WizardController::setBusy(bool on)
{
    if (CurrentPage >= 0 && CurrentPage <= 2)
        m_window.fra_progress[CurrentPage]->setEnabled(!on);
    m_window.CmdNext->setEnabled(!on);
    m_window.CmdBack->setEnabled(!on && isTrue(WelcomeHidden));
    if (on)
        m_window.CmdCancel->setFocus(Qt::OtherFocusReason);
}

void WizardController::cmdNextClick()
{
    if (m_inNext || !MyConversion || busy())
        return;
    m_inNext = true;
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
        if (passed)
            advance();
        break;
    }
    case 1:
        if (scenario == 1) {
            destinationChecked(false);
            break;
        }
        {
            // A file the run could not write is refused before any login.
            const QString refusal = isServerKind(destination->destinationKind()) ? QString() : destinationFileRefusal();
            if (!refusal.isEmpty()) {
                m_services.dialogs->warning(refusal);
                break;
            }
        }
        // The server is tried even without a dump file name; the login may
        // wait on the server, so it goes on the worker.
        setBusy(true);
        m_work.start([conversion = MyConversion, open = destination->destinationOpener(), this] {
            const bool opened = isTrue(open(conversion->converter));
            return [this, opened] {
                setBusy(false);
                destinationChecked(opened);
            };
        });
        break;
    case 3:
        break;
    default:
        advance();
        break;
    }
    m_inNext = false;
}

void WizardController::destinationChecked(bool opened)
{
    DestinationPage *destination = m_window.destinationPage();
    const bool haveDumpFile = !destination->TxtDestDumpFile->text().isEmpty();
    bool passed = false;
    if (scenario == 0) {
        passed = opened;
    } else if (scenario == 1) {
        passed = haveDumpFile;
        if (!passed)
            m_services.dialogs->warning(tr("You should enter the destination dump file name"));
    } else {
        passed = haveDumpFile && opened;
        if (!passed)
            m_services.dialogs->warning(DestinationTexts::checkConnectionAndDumpFile(destination->destinationKind()));
    }
    if (passed && scenario != 0) {
        const QString refusal = destinationFileRefusal();
        if (!refusal.isEmpty()) {
            m_services.dialogs->warning(refusal);
            passed = false;
        }
    }
    if (passed) {
        advance();
        return;
    }
    // A refused login is mended at the password, as a rule; a database file
    // that did not open, at its name.
    if (scenario != 1 && !opened)
        (isServerKind(destination->destinationKind()) ? destination->TxtMySQLInfo[3] : destination->TxtSqliteFile)
                ->setFocus(Qt::OtherFocusReason);
}

QString WizardController::destinationFileRefusal() const
{
    const DestinationPage *destination = m_window.destinationPage();
    if (scenario != 0 && !destination->TxtDestDumpFile->text().isEmpty()) {
        const QString why = DestinationPage::whyNotWritable(destination->TxtDestDumpFile->text());
        if (!why.isEmpty())
            return tr("The dump file '%1' cannot be written: %2").arg(destination->TxtDestDumpFile->text(), why);
    }
    if (scenario != 1 && !isServerKind(destination->destinationKind())) {
        const QString why = DestinationPage::whyNotWritable(destination->TxtSqliteFile->text());
        if (!why.isEmpty())
            return tr("The database file '%1' cannot be written: %2").arg(destination->TxtSqliteFile->text(), why);
    }
    return QString();
}

void WizardController::advance()
{
    ++CurrentPage;
    ShowPage(CurrentPage, qint16(CurrentPage - 1));
    m_services.pump->processPendingEvents();
    SetWelcomeState(CurrentPage);
    // The events just processed may have closed the window.
    if (!MyConversion)
        return;
    arrived();
}

void WizardController::arrived()
{
    if (CurrentPage == 3) {
        startRun();
        return;
    }
    if (CurrentPage == 2)
        m_window.tablesPage()->FillTableList();
    m_window.focusArrivedPage();
}

void WizardController::testSourceConnection()
{
    if (busy())
        return;
    // Without a converter (the window is closing) nothing opens.
    if (!MyConversion) {
        m_window.sourcePage()->showTestResult(false, QString());
        return;
    }
    setBusy(true);
    m_work.start([conversion = MyConversion, open = m_window.sourcePage()->sourceOpener(), this] {
        const bool opened = isTrue(open(conversion->converter));
        const QString damage = opened ? conversion->converter.SourceDamage() : QString();
        return [this, opened, damage] {
            setBusy(false);
            m_window.sourcePage()->showTestResult(opened, damage);
        };
    });
}

void WizardController::startRun()
{
    ConversionWizard &w = m_window;
    w.CmdBack->setEnabled(false);
    w.CmdNext->setEnabled(false);
    w.focusArrivedPage();
    RunStarted = VbTrue;
    MyConversion->converter.EndProgress = VbFalse;
    MyConversion->cancel.reset();
    m_runActive = true;
    m_backAfterRun = false;
    int checked = 0;
    const RunSettings settings = m_runDriver.settings(MyConversion->converter, scenario, &checked);
    // Without entries there is nothing to run: no file, no database, no log.
    if (settings.tables.isEmpty()) {
        runEnded(RunOutcome(), settings);
        return;
    }
    // The status line says what happens from the first paint on.
    w.progressPage()->LblProgressStatus->setText(tr("Starting the conversion ..."));
    w.progressPage()->LblProgressStatus->adjustSize();
    w.progressPage()->LblProgressDetail->clear();
    w.progressPage()->Pbar->setValue(0);
    m_observer.startRun(checked);
    m_work.start([conversion = MyConversion, settings, mailbox = m_mailbox, observer = &m_observer,
                  clock = m_services.clock, this] {
        RunOutcome outcome;
        {
            QueuedRunObserver queued(mailbox, observer, conversion->cancel);
            ConversionRun run(conversion->converter, *clock);
            outcome = run.run(settings, queued);
        }
        return [this, outcome, settings] { runEnded(outcome, settings); };
    });
}

void WizardController::runEnded(const RunOutcome &outcome, const RunSettings &settings)
{
    m_runActive = false;
    // The work is over: the flag the converter's loop read is the window's again.
    if (MyConversion && MyConversion->cancel.requested())
        MyConversion->converter.EndProgress = VbTrue;
    if (!settings.tables.isEmpty())
        m_runDriver.showOutcome(outcome, settings);
    FinishWizard();
    ShowPage(-1, 3);
    m_runDriver.openLogAtFirstFailure();
    // A run that could not start (its dump file refused) leaves the way back open.
    m_backAfterRun = !settings.tables.isEmpty() && !outcome.started && !m_closeAfterRun;
    if (m_backAfterRun)
        m_window.CmdBack->setEnabled(true);
    if (m_closeAfterRun) {
        m_window.close();
        return;
    }
    // A lost server ended the run before its end: the user is told at
    // once, over the log that opens at the table it interrupted. After a
    // confirmed Cancel the loss is the cancel's own (a session it had to
    // give up): the log says so, and the user is not alarmed.
    const bool cancelled = MyConversion && MyConversion->cancel.requested();
    if (!m_runDriver.connectionLost().isEmpty() && !cancelled)
        m_services.dialogs->critical(
                tr("The connection to the server was lost (%1). The conversion stopped at the table in "
                   "progress; the log says how far each table got.")
                        .arg(m_runDriver.connectionLost()));
}

void WizardController::cmdBackClick()
{
    if (busy())
        return;
    if (m_backAfterRun) {
        backFromEndState();
        return;
    }
    if (CurrentPage > 0 && CurrentPage < 3) {
        --CurrentPage;
        SetWelcomeState(CurrentPage);
        ShowPage(CurrentPage, qint16(CurrentPage + 1));
        m_window.focusArrivedPage();
    }
}

void WizardController::backFromEndState()
{
    ConversionWizard &w = m_window;
    m_backAfterRun = false;
    RunStarted = VbFalse;
    ExitConfirmed = VbFalse;
    w.TxtMessage->hide();
    w.reportView()->hide();
    w.CmdFinish->hide();
    w.CmdFinish->setDefault(false);
    w.CmdNext->show();
    w.CmdNext->setEnabled(true);
    w.CmdNext->setDefault(true);
    w.CmdCancel->setEnabled(true);
    w.CmdHelp->setEnabled(true);
    w.progressPage()->LblProgressStatus->clear();
    w.progressPage()->LblProgressDetail->clear();
    w.progressPage()->Pbar->setValue(0);
    CurrentPage = 2;
    ShowPage(2, -1);
    w.focusArrivedPage();
}

void WizardController::cmdCancelClick()
{
    if (!m_services.dialogs->question(tr("Are you sure you want to exit the wizard?")))
        return;
    // The run may have ended while the question was open: the end state stays.
    if (!MyConversion)
        return;
    if (busy())
        MyConversion->cancel.request();   // the worker takes it as EndProgress
    else
        MyConversion->converter.EndProgress = VbTrue;
    ExitConfirmed = VbTrue;
    // During the run the window stays; the run stops at the table in progress.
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
        // The run holds the converter on its thread, so a confirmed close
        // stops it like Cancel and waits for it to end; the window closes
        // as soon as the run's outcome is in.
        if (!isTrue(ExitConfirmed) && !m_services.dialogs->question(tr("Are you sure you want to exit the wizard?")))
            return false;
        if (!m_runActive) {
            // It ended while the question was open.
            ExitConfirmed = VbTrue;
            releaseConverter();
            return true;
        }
        MyConversion->cancel.request();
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
    w.reportView()->setVisible(w.reportView()->hasContent());
    // Whatever the end state shows beside the log comes before the buttons.
    FocusChain::putLast({w.CmdBack, w.CmdNext, w.CmdFinish, w.CmdCancel, w.CmdHelp});
    w.TxtMessage->setFocus(Qt::OtherFocusReason);
    ExitConfirmed = VbTrue;
}
