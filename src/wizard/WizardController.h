// The wizard's page driver: what Next, Back, Cancel and Finish do, the
// window's loading and closing, and the state the pages share (the page
// shown, the scenario, whether leaving was confirmed, whether the run has
// started), with the one converter the window holds from loading to closing.
#pragma once

#include "engine/core/VbBoolean.h"
#include "wizard/WizardRunDriver.h"
#include "wizard/WizardRunObserver.h"

#include <QObject>
#include <memory>

class Converter;
class ConversionWizard;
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
    Converter *conversion() const { return MyConversion.get(); }
    // True from the start of the run until RunConversion returns.
    bool runActive() const { return m_runActive; }

    // Form Load: the converter is made and the source page is put in place.
    void formLoad();
    void cmdNextClick();
    void cmdBackClick();
    void cmdCancelClick();
    void cmdFinishClick();
    // Form Unload: every way of closing the window asks here; true lets it close.
    bool closeRequested();

private:
    // The check of the page Next leaves; true lets the wizard go on.
    bool pagePasses();
    void startRun();
    void SetWelcomeState(qint16 page);
    void ShowPage(qint16 newPage, qint16 oldPage);
    void FinishWizard();
    void releaseConverter();

    ConversionWizard &m_window;
    const WizardServices &m_services;
    WizardRunObserver m_observer;
    WizardRunDriver m_runDriver;

    qint16 CurrentPage = -1;
    qint16 scenario = 0;              // 0 the server, 1 the dump file only, 2 both
    VbBoolean ExitConfirmed = VbFalse;
    VbBoolean RunStarted = VbFalse;
    VbBoolean WelcomeHidden = VbFalse;
    std::unique_ptr<Converter> MyConversion;

    bool m_runActive = false;
    // A close confirmed during the run waits for the run to end.
    bool m_closeAfterRun = false;
    // Next lets events be processed; a second press in that moment is dropped.
    bool m_inNext = false;
};
