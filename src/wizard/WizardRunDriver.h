// The run as the wizard drives it: the run's settings read from the pages,
// and its outcome shown in the window's end state (the log, opened at its
// first failure, and the report). The run itself goes on a worker thread
// (WizardController).
#pragma once

#include "run/RunSettings.h"

#include <QString>

class Converter;
class ConversionWizard;
struct RunOutcome;

class WizardRunDriver
{
public:
    explicit WizardRunDriver(ConversionWizard &window);

    // What the run is to do, as the pages say; the converter names the
    // tables that come with the checked ones. The checked tables' count in
    // checkedCount.
    RunSettings settings(Converter &converter, qint16 scenario, int *checkedCount) const;
    // The log in TxtMessage and the report beside it.
    void showOutcome(const RunOutcome &outcome, const RunSettings &settings);
    // The log opens at the first line that tells of a failure, else at its end.
    void openLogAtFirstFailure();
    // Why the server went away during the run, if it did.
    const QString &connectionLost() const { return m_connectionLost; }
    // Whether the run wrote a report; one that did not leaves the user a way back.
    bool reported() const { return m_reported; }

private:
    ConversionWizard &m_window;
    int m_logFirstFailureLine = -1;
    QString m_connectionLost;
    bool m_reported = false;
};
