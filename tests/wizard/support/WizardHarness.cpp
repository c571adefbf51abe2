/*
 * Runs a real wizard window on scripted services and drives it through its own widgets. Clicks
 * made with click() wait for the work they start, so chooseScenario and leaveSourcePage return
 * only after that work has ended or the wait has timed out. The page helpers act on fixed pages,
 * so the test must have the right one showing first.
 */
#include "support/WizardHarness.h"

#include "wizard/DestinationPage.h"
#include "wizard/SourcePage.h"
#include "wizard/TablesPage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QUuid>

// Returns an empty string for an absent fixture, which the tests take as the sign to skip.
QString fixturePath(const QString &fileName)
{
    const QString path = QDir(QStringLiteral(TABVAULT_FIXTURES_DIR)).filePath(fileName);
    return QFileInfo::exists(path) ? path : QString();
}

// Only the host decides whether a login exists; the other variables, when unset, come through as
// empty strings.
std::optional<MySqlLogin> MySqlLogin::fromEnvironment()
{
    const QString host = qEnvironmentVariable("TABVAULT_TEST_MYSQL_HOST");
    if (host.isEmpty())
        return std::nullopt;
    return MySqlLogin{host, qEnvironmentVariable("TABVAULT_TEST_MYSQL_PORT"),
                      qEnvironmentVariable("TABVAULT_TEST_MYSQL_USER"),
                      qEnvironmentVariable("TABVAULT_TEST_MYSQL_PASSWORD")};
}

// The handle is returned even when opening fails, so the caller has to ask it whether it is open.
QSqlDatabase MySqlLogin::connect(const QString &connectionName) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    db.setHostName(host);
    db.setPort(port.toInt());
    db.setUserName(user);
    db.setPassword(password);
    db.open();
    return db;
}

// The window gets pointers to the harness's own members, so those must outlive it.
WizardHarness::WizardHarness()
{
    WizardServices services;
    services.dialogs = &dialogs;
    services.pump = &pump;
    services.workerPump = &gate;
    services.clock = &clock;
    services.urlOpener = &urls;
    window = std::make_unique<ConversionWizard>(services);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

std::function<void()> WizardHarness::whileBusy;

// The hooks may refer to locals of the test that are already gone by now, so they are cleared
// before the window is destroyed. whileBusy is static and would otherwise carry over into the next
// test.
WizardHarness::~WizardHarness()
{
    gate.release();
    pump.hook = nullptr;
    whileBusy = nullptr;
    dialogs.whileAsking = nullptr;
}

// True when the work has ended or the window is gone, false when the time ran out first.
bool WizardHarness::waitWhileBusy(ConversionWizard &window, int timeoutMs)
{
    // A click made by whileBusy itself returns at once: the outer wait serves the rest.
    static bool waiting = false;
    if (waiting)
        return true;
    waiting = true;
    QElapsedTimer time;
    time.start();
    // Events or the callback may destroy the window, so it is checked again after each of them.
    QPointer<ConversionWizard> alive(&window);
    // The test acts first, before the window has served what the work posted.
    while (alive && alive->busy() && time.elapsed() < timeoutMs) {
        if (whileBusy)
            whileBusy();
        if (!alive || !alive->busy())
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    // What the work's end posted (its messages, the end state) is served too.
    QCoreApplication::processEvents();
    waiting = false;
    return !alive || !alive->busy();
}

void WizardHarness::click(QAbstractButton *button)
{
    // Check boxes and option buttons answer only on their box and caption,
    // which start at the left edge; a stretched one has empty room in its middle.
    QPointer<ConversionWizard> window = qobject_cast<ConversionWizard *>(button->window());
    if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button))
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    else
        QTest::mouseClick(button, Qt::LeftButton);
    // Null when the button belongs to another kind of window or the click destroyed the wizard;
    // there is nothing to wait for then.
    if (window)
        QVERIFY2(waitWhileBusy(*window), "the wizard's work did not end");
}

void WizardHarness::chooseScenario(int scenario)
{
    click(window->sourcePage()->OptScenario[scenario]);
}

void WizardHarness::leaveSourcePage(const QString &fileName, const QString &password)
{
    SourcePage *page = window->sourcePage();
    page->TxtSourceDB->setText(fileName);
    // The click toggles the box, so it is expected to start unticked.
    if (!password.isEmpty()) {
        click(page->ChkSrcPwd);
        QTest::keyClicks(page->TxtSrcPwd, password);
    }
    click(window->CmdNext);
}

void WizardHarness::enterMySql(const MySqlLogin &login, const QString &database)
{
    DestinationPage *page = window->destinationPage();
    page->setDestinationKind(DestinationKind::MySql);
    // The order follows the field numbers: 0 host, 1 port, 2 user, 3 password, 4 database.
    const QString texts[5] = {login.host, login.port, login.user, login.password, database};
    for (int i = 0; i < 5; ++i)
        page->TxtMySQLInfo[i]->setText(texts[i]);
}

QStringList WizardHarness::tableNames() const
{
    QStringList names;
    const QListWidget *list = window->tablesPage()->LstTables;
    for (int i = 0; i < list->count(); ++i)
        names.append(list->item(i)->text());
    return names;
}

// Only ticks: other rows keep their state, and a name not in the list is passed over without
// failing.
void WizardHarness::checkTables(const QStringList &names)
{
    QListWidget *list = window->tablesPage()->LstTables;
    for (int i = 0; i < list->count(); ++i)
        if (names.contains(list->item(i)->text()))
            list->item(i)->setCheckState(Qt::Checked);
}
