// The wizard with the keyboard alone: each page gives its first field the
// focus on arrival, Tab walks a page from top to bottom and then the buttons,
// Enter presses Next (Finish at the end, a focused button itself), Esc is
// Cancel with its question, and every conversion type runs from the first
// key to Finish without the mouse.
#include "support/WizardHarness.h"

#include "converter/Converter.h"
#include "wizard/DestinationPage.h"
#include "wizard/SourcePage.h"
#include "wizard/TablesPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>
#include "RequiredInCi.h"

namespace {

const QString exitQuestion = QStringLiteral("Are you sure you want to exit the wizard?");

QString focusName()
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("<none>");
}

// A key as the user gives it: to whatever has the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY2(focus, "nothing has the focus");
    QPointer<ConversionWizard> window = qobject_cast<ConversionWizard *>(focus->window());
    QTest::keyClick(focus, key, modifiers);
    // A key that set the wizard to work returns once the work has ended, as a click does.
    if (window)
        QVERIFY(WizardHarness::waitWhileBusy(*window));
}

void type(const QString &text)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY2(focus, "nothing has the focus");
    QTest::keyClicks(focus, text);
}

// Replaces the text of the focused box, as select-all and typing do.
void retype(const QString &text)
{
    press(Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        press(Qt::Key_Delete);
    else
        type(text);
}

// Tab until the named control has the focus; false after a whole round.
bool tabTo(const QString &name)
{
    for (int i = 0; i < 40 && focusName() != name; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return focusName() == name;
}

} // namespace

class WizardKeyboardTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eachPageFocusesItsFirstFieldOnArrival();
    void tabWalksThePageThenTheButtons_data();
    void tabWalksThePageThenTheButtons();
    void enterPressesTheFocusedButtonElseNext();
    void escapeIsCancelWithItsQuestion_data();
    void escapeIsCancelWithItsQuestion();
    void escapeDuringTheRunAsksAndStopsAfterTheTable();
    void everyConversionTypeRunsWithTheKeyboardAlone_data();
    void everyConversionTypeRunsWithTheKeyboardAlone();

private:
    void requireFixture();
    QString m_source;
    QTemporaryDir m_dir;
};

void WizardKeyboardTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_source = fixturePath(QStringLiteral("testV2000.mdb"));
    if (m_source.isEmpty() && RequiredInCi::active())
        QFAIL("the Access fixtures are absent");
}

void WizardKeyboardTest::requireFixture()
{
    if (m_source.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
}

void WizardKeyboardTest::eachPageFocusesItsFirstFieldOnArrival()
{
    requireFixture();
    WizardHarness h;
    ConversionWizard &w = h.w();
    QApplication::setActiveWindow(&w);
    QCOMPARE(focusName(), QStringLiteral("TxtSourceDB"));
    type(m_source);
    press(Qt::Key_Return);
    QCOMPARE(w.currentPage(), qint16(1));
    QCOMPARE(focusName(), QStringLiteral("CboServerType"));
    press(Qt::Key_B, Qt::AltModifier);   // "< &Back", pressed a moment later
    QTRY_COMPARE(w.currentPage(), qint16(0));
    QCOMPARE(focusName(), QStringLiteral("TxtSourceDB"));

    // Create Dump: the server fields are shut, the kind comes first all the same.
    h.chooseScenario(1);
    press(Qt::Key_Return);
    QCOMPARE(w.currentPage(), qint16(1));
    QCOMPARE(focusName(), QStringLiteral("CboServerType"));
    w.destinationPage()->TxtDestDumpFile->setText(m_dir.filePath(QStringLiteral("focus.sql")));
    press(Qt::Key_Return);
    QCOMPARE(w.currentPage(), qint16(2));
    QCOMPARE(focusName(), QStringLiteral("LstTables"));
    // The first table is the current entry: Space checks it.
    press(Qt::Key_Space);
    QCOMPARE(w.tablesPage()->LstTables->item(0)->checkState(), Qt::Checked);
    QCOMPARE(w.tablesPage()->LstTables->item(1)->checkState(), Qt::Unchecked);
}

void WizardKeyboardTest::tabWalksThePageThenTheButtons_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("scenario");
    QTest::addColumn<QStringList>("walk");   // from the first field, Tab after Tab, round to it again
    const QStringList buttons = {"CmdBack", "CmdNext", "CmdCancel", "CmdHelp"};
    QTest::newRow("source") << 0 << 0
                            << QStringList{"TxtSourceDB", "CmdBrowse", "ChkSrcPwd", "CmdTestConnection", "CboSourceCodePage",
                                            "contype_0"}
                                    + buttons + QStringList{"TxtSourceDB"};
    QTest::newRow("destination, both") << 1 << 2
                                       << QStringList{"CboServerType", "TxtMySQLInfo_0", "TxtMySQLInfo_1",
                                                      "TxtMySQLInfo_2", "TxtMySQLInfo_3", "TxtMySQLInfo_4",
                                                      "TxtDestDumpFile", "CmdSaveDumpFile"}
                                                  + buttons + QStringList{"CboServerType"};
    QTest::newRow("destination, dump only") << 1 << 1
                                            << QStringList{"CboServerType", "TxtDestDumpFile", "CmdSaveDumpFile"}
                                                       + buttons + QStringList{"CboServerType"};
    QTest::newRow("tables") << 2 << 1
                            << QStringList{"LstTables", "ChkNoData", "ChkDropTables", "ChkVerify", "ChkDesign", "ChkKeepCase", "cmdSelect"} + buttons
                                       + QStringList{"LstTables"};
}

void WizardKeyboardTest::tabWalksThePageThenTheButtons()
{
    QFETCH(int, page);
    QFETCH(int, scenario);
    QFETCH(QStringList, walk);
    requireFixture();
    WizardHarness h;
    ConversionWizard &w = h.w();
    QApplication::setActiveWindow(&w);
    h.chooseScenario(scenario);
    if (page >= 1)
        h.leaveSourcePage(m_source);
    if (page >= 2) {
        w.destinationPage()->TxtDestDumpFile->setText(m_dir.filePath(QStringLiteral("tab.sql")));
        h.click(w.CmdNext);
    }
    QCOMPARE(w.currentPage(), qint16(page));
    // The clicks above left the focus on Next; arriving put it on the first field.
    QWidget *first = w.fra_progress[page]->findChild<QWidget *>(walk.first());
    QVERIFY(first);
    first->setFocus(Qt::TabFocusReason);
    QStringList seen{focusName()};
    for (int i = 1; i < walk.size(); ++i) {
        press(Qt::Key_Tab);
        seen.append(focusName());
    }
    QCOMPARE(seen, walk);
    // Shift+Tab walks back the same way.
    QStringList back{focusName()};
    for (int i = 1; i < walk.size(); ++i) {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        back.prepend(focusName());
    }
    QCOMPARE(back, walk);
}

void WizardKeyboardTest::enterPressesTheFocusedButtonElseNext()
{
    requireFixture();
    WizardHarness h;
    ConversionWizard &w = h.w();
    QApplication::setActiveWindow(&w);
    QVERIFY(w.CmdNext->isDefault());
    // On a focused button Enter presses that button, not Next.
    type(QStringLiteral("/nowhere/missing.mdb"));
    QVERIFY(tabTo(QStringLiteral("CmdTestConnection")));
    press(Qt::Key_Return);
    QCOMPARE(w.currentPage(), qint16(0));
    QCOMPARE(h.dialogs.texts(QStringLiteral("critical")).last(), QStringLiteral("Test connection failed."));
    // From a check box or an option button Enter is Next.
    w.sourcePage()->TxtSourceDB->setText(m_source);
    QVERIFY(tabTo(QStringLiteral("ChkSrcPwd")));
    press(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(w.currentPage(), qint16(1));
}

void WizardKeyboardTest::escapeIsCancelWithItsQuestion_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("answer");
    QTest::newRow("source, No") << 0 << false;
    QTest::newRow("destination, No") << 1 << false;
    QTest::newRow("tables, No") << 2 << false;
    QTest::newRow("destination, Yes") << 1 << true;
}

void WizardKeyboardTest::escapeIsCancelWithItsQuestion()
{
    QFETCH(int, page);
    QFETCH(bool, answer);
    requireFixture();
    WizardHarness h;
    ConversionWizard &w = h.w();
    QApplication::setActiveWindow(&w);
    h.chooseScenario(1);
    if (page >= 1)
        h.leaveSourcePage(m_source);
    w.destinationPage()->TxtDestDumpFile->setText(m_dir.filePath(QStringLiteral("esc.sql")));
    if (page >= 2)
        h.click(w.CmdNext);
    QCOMPARE(w.currentPage(), qint16(page));
    // From the page's first field.
    QWidget *first = QApplication::focusWidget();
    QVERIFY(first && w.fra_progress[page]->isAncestorOf(first));
    h.dialogs.clear();
    h.dialogs.answers = {answer};
    press(Qt::Key_Escape);
    QCOMPARE(h.dialogs.texts(QStringLiteral("question")), QStringList{exitQuestion});
    QCOMPARE(w.isVisible(), !answer);
    if (!answer) {
        QCOMPARE(w.currentPage(), qint16(page));
        QVERIFY(!isTrue(w.isExitConfirmed()));
    }
}

void WizardKeyboardTest::escapeDuringTheRunAsksAndStopsAfterTheTable()
{
    const QString nwind = fixturePath(QStringLiteral("nwind.mdb"));
    if (nwind.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    ConversionWizard &w = h.w();
    QApplication::setActiveWindow(&w);
    h.chooseScenario(1);
    h.leaveSourcePage(nwind);
    w.destinationPage()->TxtDestDumpFile->setText(m_dir.filePath(QStringLiteral("run-esc.sql")));
    h.click(w.CmdNext);
    h.checkTables({"Order Details", "Orders"});
    bool pressed = false;
    bool askedFirst = false;
    WizardHarness::whileBusy = [&] {
        if (pressed || !w.runActive())
            return;
        pressed = true;
        // Esc once, answered No: the run goes on; again, answered Yes.
        h.dialogs.answers = {false};
        press(Qt::Key_Escape);
        askedFirst = h.dialogs.texts(QStringLiteral("question")).size() == 1 && !isTrue(w.isExitConfirmed());
        h.dialogs.answers = {true};
        press(Qt::Key_Escape);
    };
    press(Qt::Key_Return);
    QVERIFY(pressed);
    QVERIFY(askedFirst);
    QCOMPARE(h.dialogs.texts(QStringLiteral("question")), (QStringList{exitQuestion, exitQuestion}));
    QVERIFY(w.CmdFinish->isVisible());
    const QString log = w.TxtMessage->toPlainText();
    QVERIFY2(log.contains(QLatin1String("Canceled by user")), qPrintable(log));
    // The table after the cancelled one is never started, and the log names it.
    QVERIFY(!log.contains(QLatin1String("Start processing table 'Orders'")));
    QVERIFY2(log.contains(QLatin1String("Table 'Orders' was not converted: the run was cancelled before it")),
             qPrintable(log));
    // At the end Esc does nothing; Enter is Finish and asks nothing.
    QCOMPARE(QApplication::focusWidget(), w.TxtMessage);
    press(Qt::Key_Escape);
    QVERIFY(w.isVisible());
    press(Qt::Key_Return);
    QVERIFY(!w.isVisible());
    QCOMPARE(h.dialogs.texts(QStringLiteral("question")).size(), 2);
}

void WizardKeyboardTest::everyConversionTypeRunsWithTheKeyboardAlone_data()
{
    QTest::addColumn<int>("scenario");
    QTest::newRow("Convert Directly") << 0;
    QTest::newRow("Create Dump") << 1;
    QTest::newRow("Both") << 2;
}

void WizardKeyboardTest::everyConversionTypeRunsWithTheKeyboardAlone()
{
    QFETCH(int, scenario);
    requireFixture();
    const std::optional<MySqlLogin> login = MySqlLogin::fromEnvironment();
    if (scenario != 1 && !login)
        TABVAULT_QSKIP_UNLESS_CI("no test MariaDB server (TABVAULT_TEST_MYSQL_HOST unset)");
    const QString dump = m_dir.filePath(QStringLiteral("keys-%1.sql").arg(scenario));
    QFile::remove(dump);
    WizardHarness h;
    ConversionWizard &w = h.w();
    QApplication::setActiveWindow(&w);

    // Source page: the file, then the conversion type by arrow keys.
    type(m_source);
    QVERIFY(tabTo(QStringLiteral("contype_0")));
    for (int i = 0; i < scenario; ++i)
        press(Qt::Key_Down);
    QCOMPARE(w.currentScenario(), qint16(scenario));
    press(Qt::Key_Return);
    QCOMPARE(w.currentPage(), qint16(1));

    // Destination page: MySQL / MariaDB by the arrow key, then each field in turn.
    press(Qt::Key_Down);
    QCOMPARE(w.destinationPage()->destinationKind(), DestinationKind::MySql);
    if (scenario != 1) {
        const QStringList texts = {login->host, login->port, login->user, login->password,
                                   QStringLiteral("tabvault_keyboard")};
        for (const QString &text : texts) {
            press(Qt::Key_Tab);
            retype(text);
        }
    }
    if (scenario != 0) {
        QVERIFY(tabTo(QStringLiteral("TxtDestDumpFile")));
        retype(dump);
    }
    press(Qt::Key_Return);
    QVERIFY2(w.currentPage() == 2, qPrintable(h.dialogs.transcript().join('\n')));

    // Tables: Select All by its access key, then Table1 unchecked again by Space.
    QCOMPARE(focusName(), QStringLiteral("LstTables"));
    press(Qt::Key_A, Qt::AltModifier);
    // An access key presses its button as a click does, a moment later.
    QTRY_VERIFY(w.tablesPage()->LstTables->item(0)->checkState() == Qt::Checked);
    QVERIFY(tabTo(QStringLiteral("LstTables")));
    press(Qt::Key_Space);
    const QList<RunTableEntry> entries = w.tablesPage()->entries();
    QCOMPARE(entries.first().name, QStringLiteral("Table1"));
    QVERIFY(!entries.first().checked);
    QVERIFY(entries.at(1).checked);
    press(Qt::Key_Space);   // checked again: every table goes
    press(Qt::Key_Return);

    QVERIFY(w.CmdFinish->isVisible());
    const QString log = w.TxtMessage->toPlainText();
    QCOMPARE(log.count(QStringLiteral("was successed converted")), 4);
    QVERIFY2(!log.contains(QLatin1String("failed")), qPrintable(log));
    QCOMPARE(QFile::exists(dump), scenario != 0);
    if (scenario != 1) {
        QSqlDatabase db = login->connect(QStringLiteral("keyboard-check"));
        {
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM tabvault_keyboard.table1")));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toInt(), 2);
            query.exec(QStringLiteral("DROP DATABASE tabvault_keyboard"));
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("keyboard-check"));
    }
    press(Qt::Key_Return);   // Finish
    QVERIFY(!w.isVisible());
    QVERIFY(h.dialogs.texts(QStringLiteral("question")).isEmpty());
}

QTEST_MAIN(WizardKeyboardTest)
#include "WizardKeyboardTest.moc"
