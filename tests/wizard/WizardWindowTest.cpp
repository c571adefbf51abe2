// The main window as the user first meets it, and the ways out of it: the
// start-up state, the buttons of each page, Back, Cancel and closing answered
// both ways, the menus, the help window and the About dialog.
#include "support/WizardHarness.h"

#include "about/frmAbout.h"
#include "converter/Converter.h"
#include "wizard/DestinationPage.h"
#include "wizard/HelpWindow.h"
#include "wizard/SourcePage.h"
#include "wizard/TablesPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include "RequiredInCi.h"

namespace {

// Shared by the tests of Cancel, closing and File > Exit. They compare it with the whole list of
// recorded questions, so a second question fails them as surely as a different wording.
const QString exitQuestion = QStringLiteral("Are you sure you want to exit the wizard?");

// Filled by position, so the order of the fields matters: {true, true, true, false, true, true}
// means Back and Next enabled, Next visible, Finish hidden, Cancel and Help enabled. A field added
// in the middle would shift the meaning of the lists in the tests.
struct ButtonStates
{
    bool backEnabled, nextEnabled, nextVisible, finishVisible, cancelEnabled, helpEnabled;
};

// Compares the live buttons with the expected states. The window must be on the screen, because
// isVisible() is false for a child of a hidden window. A failed QCOMPARE marks the test as failed
// but by default returns only from this function, so the caller goes on with its next line.
void verifyButtons(ConversionWizard &w, const ButtonStates &expected)
{
    QCOMPARE(w.CmdBack->isEnabled(), expected.backEnabled);
    QCOMPARE(w.CmdNext->isEnabled(), expected.nextEnabled);
    QCOMPARE(w.CmdNext->isVisible(), expected.nextVisible);
    QCOMPARE(w.CmdFinish->isVisible(), expected.finishVisible);
    QCOMPARE(w.CmdCancel->isEnabled(), expected.cancelEnabled);
    QCOMPARE(w.CmdHelp->isEnabled(), expected.helpEnabled);
}

// Answers the modal dialog that is about to open, from the event loop it runs.
void whenModalOpens(std::function<void(QWidget *)> act)
{
    // Call this before the action that opens the dialog: the zero timer can fire only once an
    // event loop runs, which is the dialog's own. The lambda takes a copy of act, since this
    // function has returned by then; whatever act captures by reference must live until the dialog
    // closes.
    QTimer::singleShot(0, [act] {
        // Null when no modal dialog is up at that moment. QVERIFY then leaves the lambda without
        // calling act, so act can rely on a valid widget.
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        act(modal);
    });
}

} // namespace

// Each test builds its own WizardHarness, so it starts with a fresh window and empty answer queues
// and needs no particular order among the others. A slot ending in _data supplies the rows for the
// slot of the same name, which runs once for each row with a new harness.
class WizardWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void startsOnTheSourcePageWithBackEnabled();
    void windowIsFixedCentredAndNamed();
    void controlsCarryTheirCaptions();
    void backOnTheSourcePageChangesNothing();
    void buttonsOnEachPageBeforeTheRun();
    void cancelAnsweredNoChangesNothing_data();
    void cancelAnsweredNoChangesNothing();
    void cancelAnsweredYesClosesWithoutASecondQuestion();
    void closingAsksAndNoKeepsThePage();
    void exitFromTheMenuAskslikeClosing_data();
    void exitFromTheMenuAskslikeClosing();
    void menuBarHoldsItsCommands();
    void helpAndContentShowTheHelpFileWithoutBlocking_data();
    void helpAndContentShowTheHelpFileWithoutBlocking();
    void aMissingHelpFileShowsNothing();
    void openFromTheMenuChangesTheSourceNameOnAnyPage();
    void aboutFromTheMenuIsModal();
    void closingReleasesTheConverter();
};

void WizardWindowTest::startsOnTheSourcePageWithBackEnabled()
{
    // The harness has shown the window and waited for it to be exposed before the constructor
    // returns, which the visibility checks below depend on.
    WizardHarness h;
    ConversionWizard &w = h.w();
    QCOMPARE(w.currentPage(), qint16(0));
    QCOMPARE(w.currentScenario(), qint16(0));
    QVERIFY(w.fra_progress[0]->isVisible());
    // Exactly one of the four page frames may be visible; the index goes into the failure message
    // to tell which one was not hidden.
    for (int i = 1; i < 4; ++i)
        QVERIFY2(!w.fra_progress[i]->isVisible(), qPrintable(QString::number(i)));
    QVERIFY(!w.TxtMessage->isVisible());
    QVERIFY(!w.PicWelcome->isVisible());
    QVERIFY(isTrue(w.isWelcomeHidden()));
    QVERIFY(!isTrue(w.isExitConfirmed()));
    QVERIFY(!isTrue(w.isRunStarted()));
    QVERIFY(w.conversion());
    // Back is expected to be enabled although no page comes before this one;
    // backOnTheSourcePageChangesNothing checks what pressing it does.
    verifyButtons(w, {true, true, true, false, true, true});
    QVERIFY(h.dialogs.calls.isEmpty());
    // Name and folder are checked apart: the file has to be looked for beside the executable,
    // whatever folder the program was started from.
    QCOMPARE(QFileInfo(w.helpFile()).fileName(), QStringLiteral("varnok.html"));
    QCOMPARE(QFileInfo(w.helpFile()).absolutePath(), QCoreApplication::applicationDirPath());
}

void WizardWindowTest::windowIsFixedCentredAndNamed()
{
    WizardHarness h;
    ConversionWizard &w = h.w();
    QCOMPARE(w.windowTitle(), QStringLiteral("Tabvault"));
    QCOMPARE(w.objectName(), QStringLiteral("Frm_Conversion"));
    // A window whose minimum and maximum sizes are equal can't be resized, so this is how the
    // fixed size is checked without naming a number.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!w.windowIcon().isNull());
    const QPoint centre = w.screen()->availableGeometry().center();
    // Allows some slack for frame and rounding. The Manhattan length adds both offsets, so 20
    // pixels across and 19 down make 39 and pass, while 20 and 20 make 40 and fail.
    QVERIFY2((w.frameGeometry().center() - centre).manhattanLength() < 40,
             qPrintable(QStringLiteral("window centre %1,%2").arg(w.frameGeometry().center().x()).arg(w.frameGeometry().center().y())));
    // Finish stands where Next stands once it takes its place.
    const QRect nextPlace = w.CmdNext->geometry();
    // Next's geometry is taken before the swap, because it has to be the place it held while
    // visible. Processing events lets a pending layout request move Finish before its geometry is
    // compared.
    w.CmdNext->hide();
    w.CmdFinish->show();
    QApplication::processEvents();
    QCOMPARE(w.CmdFinish->geometry(), nextPlace);
}

void WizardWindowTest::controlsCarryTheirCaptions()
{
    WizardHarness h;
    ConversionWizard &w = h.w();
    // Pairs of object name and caption. The lookup goes by name because captions repeat: CmdBrowse
    // and CmdSaveDumpFile both read "&Browse". The ampersand marks the mnemonic and is part of
    // text(), so it has to be in the expected string.
    const QList<std::pair<QString, QString>> buttons = {
        {"CmdBack", "< &Back"}, {"CmdNext", "&Next >"}, {"CmdFinish", "&Finish"},
        {"CmdCancel", "&Cancel"}, {"CmdHelp", "&Help"}, {"CmdBrowse", "&Browse"},
        {"CmdTestConnection", "&Test Connection"}, {"CmdSaveDumpFile", "&Browse"},
        {"cmdSelect", "Select &All"}, {"ChkSrcPwd", "Use Password:"},
        {"contype_0", "Convert Directly to MSSQL"}, {"OptScenario_1", "Create Dump"},
        {"OptScenario_2", "Both"}, {"ChkNoData", "Copy Only Structure"}, {"ChkDropTables", "Drop Table(s)"}};
    for (const auto &[name, caption] : buttons) {
        // QAbstractButton is the common base of push buttons, check boxes and option buttons, so
        // one loop serves the whole list.
        auto *button = w.findChild<QAbstractButton *>(name);
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->text(), caption);
    }
    const QList<std::pair<QString, QString>> labels = {
        {"LblMySQLInfo_0", "Server/Host:"}, {"LblMySQLInfo_1", "Port:"}, {"LblMySQLInfo_2", "Username:"},
        {"LblMySQLInfo_3", "Password:"}, {"LblMySQLInfo_4", "Database:"},
        {"Label3", "Database Conversion Types"},
        {"Label2", "Select MS Access table(s) to convert into MSSQL Database  format"},
        {"LblProgressStatus", "LblProgressStatus"}};
    for (const auto &[name, caption] : labels) {
        auto *label = w.findChild<QLabel *>(name);
        QVERIFY2(label, qPrintable(name));
        QCOMPARE(label->text(), caption);
    }
    // Label n must be tied to the field with the same number, for example "Port:" (1) to
    // TxtMySQLInfo_1. The labels can be used without a null check, as the loop above has already
    // found all five by name.
    for (int i = 0; i < 5; ++i) {
        auto *label = w.findChild<QLabel *>(QStringLiteral("LblMySQLInfo_%1").arg(i));
        QCOMPARE(label->buddy(), w.findChild<QWidget *>(QStringLiteral("TxtMySQLInfo_%1").arg(i)));
    }
    auto *source = w.findChild<QGroupBox *>(QStringLiteral("fra_progress_0"));
    QVERIFY(source);
    QCOMPARE(source->title(), QStringLiteral("Source Database (MS Access):"));
    // These widgets are only looked up, with no caption compared. The names are plain C strings
    // because QVERIFY2 takes its message in that form.
    for (const char *name : {"fra_progress_1", "fra_progress_2", "fra_progress_3", "TxtMessage", "PicWelcome",
                             "Pbar", "Label4", "LstTables", "TxtSourceDB", "TxtSrcPwd", "FraMySQL",
                             "FraDumpFile", "TxtDestDumpFile"})
        QVERIFY2(w.findChild<QWidget *>(QLatin1String(name)), name);
}

void WizardWindowTest::backOnTheSourcePageChangesNothing()
{
    WizardHarness h;
    // The typed name is a marker: if Back reset or rebuilt the page, the text would be gone even
    // though the page number stayed 0.
    h.w().sourcePage()->TxtSourceDB->setText(QStringLiteral("kept.mdb"));
    h.click(h.w().CmdBack);
    QCOMPARE(h.w().currentPage(), qint16(0));
    QVERIFY(h.w().fra_progress[0]->isVisible());
    QVERIFY(h.w().CmdBack->isEnabled());
    QCOMPARE(h.w().sourcePage()->TxtSourceDB->text(), QStringLiteral("kept.mdb"));
    QVERIFY(h.dialogs.calls.isEmpty());
}

void WizardWindowTest::buttonsOnEachPageBeforeTheRun()
{
    const QString file = fixturePath(QStringLiteral("testV2000.mdb"));
    if (file.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    ConversionWizard &w = h.w();
    // The scenario has to be picked first, since its option buttons are on the source page. With
    // number 1 the test reaches page 2 without filling in anything on the destination page.
    h.chooseScenario(1);
    h.leaveSourcePage(file);
    QCOMPARE(w.currentPage(), qint16(1));
    verifyButtons(w, {true, true, true, false, true, true});
    h.click(w.CmdNext);
    QCOMPARE(w.currentPage(), qint16(2));
    verifyButtons(w, {true, true, true, false, true, true});
    // Walks back one page at a time, 2 to 1 to 0, checking that the frame of the page left behind
    // is hidden and not merely covered.
    h.click(w.CmdBack);
    QCOMPARE(w.currentPage(), qint16(1));
    QVERIFY(w.fra_progress[1]->isVisible());
    QVERIFY(!w.fra_progress[2]->isVisible());
    h.click(w.CmdBack);
    QCOMPARE(w.currentPage(), qint16(0));
    QVERIFY(w.fra_progress[0]->isVisible());
    verifyButtons(w, {true, true, true, false, true, true});
    // The transcript names the dialogs that came up, so a failure shows which message stopped the
    // walk.
    QVERIFY2(h.dialogs.calls.isEmpty(), qPrintable(h.dialogs.transcript().join('\n')));
}

void WizardWindowTest::cancelAnsweredNoChangesNothing_data()
{
    // The number is the page on which Cancel is pressed. It also equals the number of times Next
    // is clicked to get there: none, one or two.
    QTest::addColumn<int>("page");
    QTest::newRow("source page") << 0;
    QTest::newRow("destination page") << 1;
    QTest::newRow("table selection page") << 2;
}

void WizardWindowTest::cancelAnsweredNoChangesNothing()
{
    QFETCH(int, page);
    const QString file = fixturePath(QStringLiteral("testV2000.mdb"));
    // Only the rows that leave the source page need a database to open; the row for page 0 runs
    // without the fixtures.
    if (page > 0 && file.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    ConversionWizard &w = h.w();
    if (page > 0) {
        h.chooseScenario(1);
        h.leaveSourcePage(file);
    }
    if (page > 1)
        h.click(w.CmdNext);
    QCOMPARE(w.currentPage(), qint16(page));
    // A single No is queued. A further question would find the queue empty and show up in the
    // recorded list compared below.
    h.dialogs.answers = {false};
    h.click(w.CmdCancel);
    QCOMPARE(h.dialogs.texts("question"), QStringList{exitQuestion});
    QVERIFY(w.isVisible());
    QCOMPARE(w.currentPage(), qint16(page));
    QVERIFY(w.fra_progress[page]->isVisible());
    // A declined exit must leave no trace: the confirmation flag stays unset, the converter still
    // exists and its EndProgress is not raised, so the wizard can carry on from the same page.
    QVERIFY(!isTrue(w.isExitConfirmed()));
    QVERIFY(w.conversion());
    QVERIFY(!isTrue(w.conversion()->EndProgress));
}

void WizardWindowTest::cancelAnsweredYesClosesWithoutASecondQuestion()
{
    WizardHarness h;
    ConversionWizard &w = h.w();
    // Only one Yes is queued on purpose. If closing the window asked again after Cancel had been
    // confirmed, that question would be answered No and counted as unexpected, and the window
    // would stay open.
    h.dialogs.answers = {true};
    h.click(w.CmdCancel);
    QCOMPARE(h.dialogs.texts("question"), QStringList{exitQuestion});
    QVERIFY(!w.isVisible());
    QVERIFY(isTrue(w.isExitConfirmed()));
    // The harness still owns the closed window, so its state can be read: the converter is
    // released on closing, not when the window is destroyed.
    QVERIFY(!w.conversion());
    QCOMPARE(h.dialogs.unexpected, 0);
}

void WizardWindowTest::closingAsksAndNoKeepsThePage()
{
    WizardHarness h;
    ConversionWizard &w = h.w();
    w.sourcePage()->TxtSourceDB->setText(QStringLiteral("typed.mdb"));
    h.dialogs.answers = {false};
    // close() returns false when the window refuses the close event, which is how the answer No
    // reaches the caller.
    QVERIFY(!w.close());
    QCOMPARE(h.dialogs.texts("question"), QStringList{exitQuestion});
    QVERIFY(w.isVisible());
    QCOMPARE(w.currentPage(), qint16(0));
    QCOMPARE(w.sourcePage()->TxtSourceDB->text(), QStringLiteral("typed.mdb"));
    QVERIFY(w.conversion());

    // The first answer has been used up, so this queues a new one for the same window: an earlier
    // No must not keep a later Yes from closing it.
    h.dialogs.answers = {true};
    QVERIFY(w.close());
    QVERIFY(!w.isVisible());
    QVERIFY(!w.conversion());
}

void WizardWindowTest::exitFromTheMenuAskslikeClosing_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("No keeps the window") << false;
    QTest::newRow("Yes closes it") << true;
}

void WizardWindowTest::exitFromTheMenuAskslikeClosing()
{
    QFETCH(bool, answer);
    WizardHarness h;
    h.dialogs.answers = {answer};
    h.w().Exit->trigger();
    QCOMPARE(h.dialogs.texts("question"), QStringList{exitQuestion});
    // One expression covers both rows: with No the window stays visible and keeps its converter,
    // with Yes both are gone.
    QCOMPARE(h.w().isVisible(), !answer);
    QCOMPARE(h.w().conversion() != nullptr, !answer);
}

void WizardWindowTest::menuBarHoldsItsCommands()
{
    WizardHarness h;
    const QList<QAction *> menus = h.w().menuBar()->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus.at(0)->text(), QStringLiteral("&File"));
    QCOMPARE(menus.at(1)->text(), QStringLiteral("&Help"));
    // The texts are gathered in menu order and compared as whole lists, so an added, missing or
    // moved command fails. A separator is an action too, with an empty text, and would show up
    // here.
    QStringList file, help;
    for (QAction *a : h.w().File->actions())
        file.append(a->text());
    for (QAction *a : h.w().Help->actions())
        help.append(a->text());
    QCOMPARE(file, (QStringList{"&Open Access Database", "&Exit"}));
    QCOMPARE(help, (QStringList{"&About Us", "&Content"}));
}

void WizardWindowTest::helpAndContentShowTheHelpFileWithoutBlocking_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("Help button") << false;
    QTest::newRow("Help > Content") << true;
    // The value of fromMenu has no effect in this row: the test recognises F1 by its tag and
    // checks that first. Renaming the tag would silently turn the row into a second run of
    // Content.
    QTest::newRow("F1") << true;
}

void WizardWindowTest::helpAndContentShowTheHelpFileWithoutBlocking()
{
    QFETCH(bool, fromMenu);
    WizardHarness h;
    ConversionWizard &w = h.w();
    QVERIFY2(QFileInfo::exists(w.helpFile()), qPrintable(w.helpFile()));
    const bool f1 = QLatin1String(QTest::currentDataTag()) == QLatin1String("F1");
    // A window's shortcuts answer only while it is active, so the wizard is made active before a
    // key is sent to it.
    QApplication::setActiveWindow(&w);
    auto show = [&] {
        if (f1)
            QTest::keyClick(w.sourcePage()->TxtSourceDB, Qt::Key_F1);
        else if (fromMenu)
            w.Content->trigger();
        else
            h.click(w.CmdHelp);
    };
    show();
    HelpWindow *help = w.helpWindow();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QVERIFY(!help->isModal());
    QVERIFY(help->isWindow());
    // The loaded address is compared as well as the text, so the page must come from the wizard's
    // own help file.
    QCOMPARE(help->helpBrowser->source(), QUrl::fromLocalFile(w.helpFile()));
    const QString text = help->helpBrowser->toPlainText();
    for (const char *topic : {"Source database", "Convert Directly to MSSQL", "Create Dump", "Both",
                              "Copy Only Structure", "Drop Table(s)", "was successed converted",
                              "Canceled by user"})
        QVERIFY2(text.contains(QLatin1String(topic)), topic);
    // At its start, also when shown again after scrolling.
    help->helpBrowser->verticalScrollBar()->setValue(help->helpBrowser->verticalScrollBar()->maximum());
    // Shown a second time through the same route while scrolled to the end. The pointer taken
    // after the first showing is used again, so the window has to be kept and rewound, not
    // replaced.
    show();
    QCOMPARE(help->helpBrowser->verticalScrollBar()->value(), 0);
    // The wizard goes on taking input.
    w.sourcePage()->TxtSourceDB->setText(QStringLiteral("x.mdb"));
    // No modal widget means that nothing holds back input to the wizard while help is open.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(h.dialogs.calls.isEmpty());
    // Esc closes the help window, as it closes a dialog; the wizard stays.
    QApplication::setActiveWindow(help);
    // Sent to the text browser, where the focus would be, so the key has to take effect from
    // inside the child as well.
    QTest::keyClick(help->helpBrowser, Qt::Key_Escape);
    QVERIFY(!help->isVisible());
    QVERIFY(w.isVisible());
}

void WizardWindowTest::aMissingHelpFileShowsNothing()
{
    WizardHarness h;
    // A new temporary folder is empty, so the path set below names a file that doesn't exist.
    QTemporaryDir dir;
    h.w().setHelpFile(dir.filePath(QStringLiteral("varnok.html")));
    h.click(h.w().CmdHelp);
    h.w().Content->trigger();
    // Passes whether the wizard creates no help window at all or creates one and keeps it hidden.
    QVERIFY(!h.w().helpWindow() || !h.w().helpWindow()->isVisible());
    QVERIFY(h.dialogs.calls.isEmpty());
}

void WizardWindowTest::openFromTheMenuChangesTheSourceNameOnAnyPage()
{
    const QString file = fixturePath(QStringLiteral("testV2000.mdb"));
    if (file.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    ConversionWizard &w = h.w();
    h.chooseScenario(1);
    h.leaveSourcePage(file);
    h.click(w.CmdNext);
    QCOMPARE(w.currentPage(), qint16(2));
    // Taken before the menu command, to show that choosing another source there changes the name
    // only and leaves the list already read from the first file.
    const QStringList tables = h.tableNames();

    h.dialogs.fileNames = {QStringLiteral("/data/other.mdb")};
    w.Open->trigger();
    QCOMPARE(h.dialogs.texts("open"), QStringList{"Open Source Database"});
    QCOMPARE(w.sourcePage()->TxtSourceDB->text(), QStringLiteral("/data/other.mdb"));
    QCOMPARE(h.tableNames(), tables);
    QCOMPARE(w.currentPage(), qint16(2));

    // A queued empty name stands for the user's cancel and is not counted as unexpected, unlike a
    // file dialog that finds the queue empty.
    h.dialogs.fileNames = {QString()};   // cancelled
    w.Open->trigger();
    QCOMPARE(w.sourcePage()->TxtSourceDB->text(), QStringLiteral("/data/other.mdb"));
}

void WizardWindowTest::aboutFromTheMenuIsModal()
{
    WizardHarness h;
    QString caption;
    bool modal = false;
    // Must be set up before About is triggered, because the captured results are checked as soon
    // as trigger() returns. Command1 has to open one address; cmdOK then has to close the dialog,
    // or the modal check at the end fails.
    whenModalOpens([&](QWidget *dialog) {
        caption = dialog->windowTitle();
        modal = dialog->isModal() && qobject_cast<frmAbout *>(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    h.w().About->trigger();
    QVERIFY(modal);
    QCOMPARE(caption, QStringLiteral("About Tabvault"));
    QCOMPARE(h.urls.opened.size(), 1);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(h.w().isVisible());
}

void WizardWindowTest::closingReleasesTheConverter()
{
    WizardHarness h;
    h.dialogs.answers = {true};
    h.w().close();
    QVERIFY(!h.w().conversion());
    // The pages hold no converter of their own either: Test Connection now opens nothing.
    h.click(h.w().sourcePage()->CmdTestConnection);
    // The click is still answered after closing, but with an error message, as no converter is
    // left to test with.
    QCOMPARE(h.dialogs.texts("critical"), QStringList{"Test connection failed."});
}

QTEST_MAIN(WizardWindowTest)
#include "WizardWindowTest.moc"
