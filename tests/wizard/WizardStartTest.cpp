// tabvault FILE, as a file manager's "Open with" starts it: the program's
// arguments read as the program reads them, and the window opened as the
// program opens it, with the file chosen on the source page; Next opens it.
#include "support/WizardHarness.h"

#include "app/MainArguments.h"
#include "app/WizardStart.h"
#include "wizard/SourcePage.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include "RequiredInCi.h"

class WizardStartTest : public QObject
{
    Q_OBJECT

private slots:
    void aFileGivenToTheProgramIsChosenAndOpensOnNext();
    void withoutAFileTheSourcePageStartsEmpty();
};

namespace {

struct ScriptedServices
{
    ScriptedDialogs dialogs;
    ScriptedPump pump;
    FixedRunClock clock;
    CountingUrlOpener urls;

    WizardServices services()
    {
        WizardServices s;
        s.dialogs = &dialogs;
        s.pump = &pump;
        s.clock = &clock;
        s.urlOpener = &urls;
        return s;
    }
};

} // namespace

void WizardStartTest::aFileGivenToTheProgramIsChosenAndOpensOnNext()
{
    const QString file = fixturePath(QStringLiteral("testV2000.mdb"));
    if (file.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    // Given by its name alone, from its own folder, as a shell user gives it.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QFileInfo(file).absolutePath()));
    const MainArguments arguments = MainArguments::parse({QFileInfo(file).fileName()});
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(arguments.action, MainArguments::Action::Wizard);

    ScriptedServices scripted;
    const std::unique_ptr<ConversionWizard> window = openWizard(arguments.sourceFile, scripted.services());
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->currentPage(), qint16(0));
    QVERIFY(window->fra_progress[0]->isVisible());
    const QFileInfo chosen(window->sourcePage()->TxtSourceDB->text());
    QVERIFY(chosen.isAbsolute());
    QCOMPARE(chosen.canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    QVERIFY(window->sourcePage()->TxtSrcPwd->text().isEmpty());

    // The folder the program started in no longer matters.
    QTest::mouseClick(window->CmdNext, Qt::LeftButton);
    QCOMPARE(window->currentPage(), qint16(1));
    QVERIFY(scripted.dialogs.calls.isEmpty());
}

void WizardStartTest::withoutAFileTheSourcePageStartsEmpty()
{
    ScriptedServices scripted;
    const std::unique_ptr<ConversionWizard> window = openWizard(QString(), scripted.services());
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->currentPage(), qint16(0));
    QVERIFY(window->sourcePage()->TxtSourceDB->text().isEmpty());
}

QTEST_MAIN(WizardStartTest)
#include "WizardStartTest.moc"
