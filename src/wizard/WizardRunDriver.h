// The run as the wizard drives it: the run's settings read from the pages,
// the conversion through the one converter, and the outcome shown in the
// window's end state (the log, opened at its first failure, and the report).
#pragma once

#include <QString>

class Converter;
class ConversionWizard;
class RunClock;
class WizardRunObserver;

class WizardRunDriver
{
public:
    WizardRunDriver(ConversionWizard &window, RunClock &clock);

    // RunConversion: returns when every checked table is done or the run
    // was cancelled; the log is then in TxtMessage.
    void RunConversion(Converter &converter, qint16 scenario, WizardRunObserver &observer);
    // The log opens at the first line that tells of a failure, else at its end.
    void openLogAtFirstFailure();
    // Why the server went away during the run, if it did.
    const QString &connectionLost() const { return m_connectionLost; }

private:
    ConversionWizard &m_window;
    RunClock &m_clock;
    int m_logFirstFailureLine = -1;
    QString m_connectionLost;
};
