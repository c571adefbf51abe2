// The wizard's page driver: what Next, Back, Cancel and Finish do, the
// window's loading and closing, and the state the pages share (the page
// shown, the scenario, whether leaving was confirmed, whether the run has
// started), with the one converter the window holds from loading to closing.
//
// Whatever may wait on a server (the source's Test Connection, the login
// to the destination, the run) goes on a worker thread (BackgroundWork), and
// the window keeps answering: meanwhile the page takes no input, Next and
// Back wait, and Cancel (the button, Esc, closing the window) asks its
// question and, confirmed, stops the work at once (RunCancel). A login the
// user leaves the wizard during is given up, not waited for.
#pragma once

#include "engine/core/VbBoolean.h"
#include "run/RunSettings.h"
#include "wizard/BackgroundWork.h"
#include "wizard/WizardRunDriver.h"
#include "wizard/WizardRunObserver.h"

#include <QObject>
#include <memory>

class Converter;
class ConversionWizard;
class WindowMailbox;
struct RunOutcome;
struct WizardConversion;
struct WizardServices;

class WizardController : public QObject
{
    Q_OBJECT

public:
    WizardController(ConversionWizard &window, const WizardServices &services);
    ~WizardController() override;

    qint16 currentPage() const { return CurrentPage; }
    qint16 currentScenario() const { return scenario; }
    void setScenario(qint16 chosen) { scenario = chosen; }
    VbBoolean isExitConfirmed() const { return ExitConfirmed; }
    VbBoolean isRunStarted() const { return RunStarted; }
    VbBoolean isWelcomeHidden() const { return WelcomeHidden; }
    Converter *conversion() const;
    // True from the start of the run until its outcome is shown.
    bool runActive() const { return m_runActive; }
    // True while work of the wizard's goes on on its worker thread.
    bool busy() const { return m_work.busy(); }

    // Form Load: the converter is made and the source page is put in place.
    void formLoad();
    void cmdNextClick();
    void cmdBackClick();
    void cmdCancelClick();
    void cmdFinishClick();
    // Test Connection of the source page.
    void testSourceConnection();
    // Form Unload: every way of closing the window asks here; true lets it close.
    bool closeRequested();

private:
    // The page passed its check: on to the next one.
    void advance();
    // What arriving at the page now shown does.
    void arrived();
    // The destination page's check, once the login (if any) has answered.
    void destinationChecked(bool opened);
    // Why the dump file or the SQLite file cannot be written; empty when it can.
    QString destinationFileRefusal() const;
    // The page takes no input, and Next and Back wait, while work goes on.
    void setBusy(bool on);
    void startRun();
    void runEnded(const RunOutcome &outcome, const RunSettings &settings);
    // Back from a run that ended without a report: the table page as it was.
    void backFromEndState();
    void SetWelcomeState(qint16 page);
    void ShowPage(qint16 newPage, qint16 oldPage);
    void FinishWizard();
    void releaseConverter();

    ConversionWizard &m_window;
    const WizardServices &m_services;
    std::shared_ptr<WindowMailbox> m_mailbox;
    WizardRunObserver m_observer;
    WizardRunDriver m_runDriver;
    BackgroundWork m_work;

    qint16 CurrentPage = -1;
    qint16 scenario = 0;              // 0 the server, 1 the dump file only, 2 both
    VbBoolean ExitConfirmed = VbFalse;
    VbBoolean RunStarted = VbFalse;
    VbBoolean WelcomeHidden = VbFalse;
    std::shared_ptr<WizardConversion> MyConversion;

    bool m_runActive = false;
    // A close confirmed during the run waits for the run to end.
    bool m_closeAfterRun = false;
    // Next lets events be processed; a second press in that moment is dropped.
    bool m_inNext = false;
    // The run ended without a report: Back leads to the table page again.
    bool m_backAfterRun = false;
};
