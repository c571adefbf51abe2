// A wizard window on the offscreen platform with scripted dialogs, a hooked
// event pump and a fixed clock, and the steps a user takes through it. Also
// where the tests find their fixtures and the live MariaDB server.
#pragma once

#include "support/CountingUrlOpener.h"
#include "support/FixedRunClock.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedPump.h"
#include "support/WorkerGate.h"
#include "wizard/ConversionWizard.h"

#include <QSqlDatabase>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;

// The path of a fixture file, or empty when the fixtures are absent.
QString fixturePath(const QString &fileName);

// The test server's login, from the TABVAULT_TEST_MYSQL_* variables.
struct MySqlLogin
{
    QString host;
    QString port;
    QString user;
    QString password;

    static std::optional<MySqlLogin> fromEnvironment();
    // A connection of the test's own to check what arrived; empty database
    // name for none. Open, or invalid when it could not open.
    QSqlDatabase connect(const QString &connectionName) const;
};

class WizardHarness
{
public:
    WizardHarness();
    ~WizardHarness();

    ConversionWizard &w() { return *window; }

    // A left click, as the user gives it. A click that sets the wizard to
    // work (Test Connection, Next, the run) returns once the work has ended,
    // as the user sees it end; meanwhile whileBusy runs as the window's
    // events are served, which is how a test acts while the work goes on.
    static void click(QAbstractButton *button);
    // Serves the window's events until its work has ended (at most timeout),
    // running whileBusy in between; false when it had not ended by then.
    static bool waitWhileBusy(ConversionWizard &window, int timeoutMs = 120000);
    // What the test does while the wizard works, on the window's thread.
    static std::function<void()> whileBusy;

    void chooseScenario(int scenario);
    // Source page: types the file (and password) and presses Next.
    void leaveSourcePage(const QString &fileName, const QString &password = QString());
    // Destination page: the MariaDB server with the given database.
    void enterMySql(const MySqlLogin &login, const QString &database);
    QStringList tableNames() const;
    void checkTables(const QStringList &names);

    ScriptedDialogs dialogs;
    ScriptedPump pump;
    WorkerGate gate;
    FixedRunClock clock;
    CountingUrlOpener urls;
    std::unique_ptr<ConversionWizard> window;
};
