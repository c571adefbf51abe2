// The source page: Browse, the password box, Test Connection on real Access
// files, the scenario buttons, and Next with a file that opens or does not.
#include "support/WizardHarness.h"

#include "wizard/DestinationPage.h"
#include "wizard/SourcePage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>

#include "connectivity/access/Connection.h"
#include "connectivity/access/Recordset.h"
#include "connectivity/access/SourceQuery.h"
#include "converter/Converter.h"
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include "RequiredInCi.h"

class SourcePageTest : public QObject
{
    Q_OBJECT

private slots:
    void startsEmptyWithThePasswordBoxDisabled();
    void browseOffersAccessFilesAndKeepsTheNameWhenCancelled();
    void usePasswordEnablesAndFocusesThePasswordBox();
    void thePasswordIsPassedEvenWhenUnchecked();
    void testConnection_data();
    void testConnection();
    void testConnectionOfADamagedFileSaysWhatIsDamaged();
    void scenarioFollowsTheLastButtonPressed();
    void nextWithAFileThatDoesNotOpenStays_data();
    void nextWithAFileThatDoesNotOpenStays();
    void nextWithAFileThatOpensEnablesTheFramesOfTheScenario_data();
    void nextWithAFileThatOpensEnablesTheFramesOfTheScenario();
    void backAndNextOpenTheSourceAgain();
    void theChosenCodePageReadsAnAccess97FilesText();
};

void SourcePageTest::startsEmptyWithThePasswordBoxDisabled()
{
    WizardHarness h;
    SourcePage *page = h.w().sourcePage();
    QVERIFY(page->TxtSourceDB->text().isEmpty());
    QVERIFY(!page->ChkSrcPwd->isChecked());
    QVERIFY(page->TxtSrcPwd->text().isEmpty());
    QVERIFY(!page->TxtSrcPwd->isEnabled());
    QCOMPARE(page->TxtSrcPwd->echoMode(), QLineEdit::Password);
    QCOMPARE(page->TxtSrcPwd->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, page->TxtSrcPwd),
             int('*'));
    QVERIFY(page->OptScenario[0]->isChecked());
    QCOMPARE(page->Label1->text(),
             QStringLiteral("Enter source database name. Click 'Browse' button to find the source database "
                            "throught directiry tree."));
}

void SourcePageTest::browseOffersAccessFilesAndKeepsTheNameWhenCancelled()
{
    WizardHarness h;
    SourcePage *page = h.w().sourcePage();
    h.dialogs.fileNames = {QStringLiteral("/data/Any Name.accdb"), QString()};
    h.click(page->CmdBrowse);
    QCOMPARE(h.dialogs.calls.size(), 1);
    const DialogCall call = h.dialogs.calls.at(0);
    QCOMPARE(call.kind, QStringLiteral("open"));
    QCOMPARE(call.text, QStringLiteral("Open Source Database"));
    QCOMPARE(call.filter, QStringLiteral("Microsoft Access Database (*.mdb *.accdb);;All Files (*)"));
    QCOMPARE(page->TxtSourceDB->text(), QStringLiteral("/data/Any Name.accdb"));
    h.click(page->CmdBrowse);
    QCOMPARE(page->TxtSourceDB->text(), QStringLiteral("/data/Any Name.accdb"));
    QCOMPARE(h.dialogs.unexpected, 0);
}

void SourcePageTest::usePasswordEnablesAndFocusesThePasswordBox()
{
    WizardHarness h;
    SourcePage *page = h.w().sourcePage();
    QApplication::setActiveWindow(&h.w());
    h.click(page->ChkSrcPwd);
    QVERIFY(page->TxtSrcPwd->isEnabled());
    QVERIFY(page->TxtSrcPwd->hasFocus());
    QTest::keyClicks(page->TxtSrcPwd, QStringLiteral("secret"));
    h.click(page->ChkSrcPwd);
    QVERIFY(!page->TxtSrcPwd->isEnabled());
    QCOMPARE(page->TxtSrcPwd->text(), QStringLiteral("secret"));
}

void SourcePageTest::thePasswordIsPassedEvenWhenUnchecked()
{
    const QString file = fixturePath(QStringLiteral("password.mdb"));
    if (file.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    SourcePage *page = h.w().sourcePage();
    page->TxtSourceDB->setText(file);
    h.click(page->ChkSrcPwd);
    QTest::keyClicks(page->TxtSrcPwd, QStringLiteral("ucanaccess"));
    h.click(page->ChkSrcPwd);
    h.click(page->CmdTestConnection);
    QCOMPARE(h.dialogs.transcript(), QStringList{"information: Test connection successed."});
}

void SourcePageTest::testConnection_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("opens");
    QTest::newRow("plain Jet 4 file") << "testV2000.mdb" << "" << true;
    QTest::newRow("Jet 3 file") << "nwind.mdb" << "" << true;
    QTest::newRow("accdb file") << "ASampleDatabase.accdb" << "" << true;
    QTest::newRow("right password") << "password.mdb" << "ucanaccess" << true;
    QTest::newRow("wrong password") << "password.mdb" << "wrong" << false;
    QTest::newRow("missing password") << "password.mdb" << "" << false;
    QTest::newRow("agile encrypted accdb") << "db2007-enc.accdb" << "Test123" << true;
    QTest::newRow("RC4 encrypted accdb") << "encrypted/db2007-oldenc.accdb" << "Test123" << true;
    QTest::newRow("AES-256 encrypted accdb") << "encrypted/db2013-enc.accdb" << "1234" << true;
    QTest::newRow("encrypted accdb, wrong password") << "encrypted/db2013-enc.accdb" << "4321" << false;
    QTest::newRow("encrypted accdb, missing password") << "db2007-enc.accdb" << "" << false;
    QTest::newRow("missing file") << "no-such-file.mdb" << "" << false;
    QTest::newRow("empty file name") << "" << "" << false;
}

void SourcePageTest::testConnection()
{
    QFETCH(QString, fileName);
    QFETCH(QString, password);
    QFETCH(bool, opens);
    if (fixturePath(QStringLiteral("testV2000.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    const QString path = fileName.isEmpty() ? QString()
                                            : QDir(QStringLiteral(TABVAULT_FIXTURES_DIR)).filePath(fileName);
    WizardHarness h;
    SourcePage *page = h.w().sourcePage();
    page->TxtSourceDB->setText(path);
    if (!password.isEmpty()) {
        h.click(page->ChkSrcPwd);
        QTest::keyClicks(page->TxtSrcPwd, password);
    }
    h.click(page->CmdTestConnection);
    if (opens) {
        QCOMPARE(h.dialogs.transcript(), QStringList{"information: Test connection successed."});
    } else {
        // The reader's own reason first, then the page's verdict.
        QCOMPARE(h.dialogs.calls.size(), 2);
        QCOMPARE(h.dialogs.calls.at(0).kind, QStringLiteral("critical"));
        QVERIFY(!h.dialogs.calls.at(0).text.isEmpty());
        QCOMPARE(h.dialogs.calls.at(1).kind, QStringLiteral("critical"));
        QCOMPARE(h.dialogs.calls.at(1).text, QStringLiteral("Test connection failed."));
    }
    QCOMPARE(h.w().currentPage(), qint16(0));
}

// A file that opens but whose reader finds it damaged (here nwind.mdb cut
// after its first 30 %) is not a successful test: the damage is named.
void SourcePageTest::testConnectionOfADamagedFileSaysWhatIsDamaged()
{
    const QString nwind = fixturePath(QStringLiteral("nwind.mdb"));
    if (nwind.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString cut = dir.filePath(QStringLiteral("nwind-cut.mdb"));
    {
        QFile whole(nwind);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile part(cut);
        QVERIFY(part.open(QIODevice::WriteOnly));
        // Whole pages of 4096 bytes (Jet 4), as a copy broken off would leave them.
        part.write(bytes.left(bytes.size() * 3 / 10 / 4096 * 4096));
    }
    WizardHarness h;
    SourcePage *page = h.w().sourcePage();
    page->TxtSourceDB->setText(cut);
    h.click(page->CmdTestConnection);
    const QStringList transcript = h.dialogs.transcript();
    QCOMPARE(transcript.size(), 1);
    QVERIFY2(transcript.first().startsWith(QStringLiteral("warning: The source database opened, but it is damaged: "
                                                          "The database '%1' is damaged: ").arg(cut)),
             qPrintable(transcript.first()));
    QVERIFY(!transcript.first().contains(QLatin1String("successed")));
}

void SourcePageTest::scenarioFollowsTheLastButtonPressed()
{
    WizardHarness h;
    h.chooseScenario(1);
    QCOMPARE(h.w().currentScenario(), qint16(1));
    h.chooseScenario(2);
    QCOMPARE(h.w().currentScenario(), qint16(2));
    QVERIFY(!h.w().sourcePage()->OptScenario[1]->isChecked());
    h.chooseScenario(0);
    QCOMPARE(h.w().currentScenario(), qint16(0));
    QVERIFY(h.dialogs.calls.isEmpty());
}

void SourcePageTest::nextWithAFileThatDoesNotOpenStays_data()
{
    QTest::addColumn<int>("scenario");
    QTest::addColumn<bool>("serverEnabled");
    QTest::addColumn<bool>("dumpEnabled");
    QTest::newRow("server") << 0 << true << false;
    QTest::newRow("dump file") << 1 << false << true;
    QTest::newRow("both") << 2 << true << true;
}

void SourcePageTest::nextWithAFileThatDoesNotOpenStays()
{
    QFETCH(int, scenario);
    QFETCH(bool, serverEnabled);
    QFETCH(bool, dumpEnabled);
    WizardHarness h;
    h.chooseScenario(scenario);
    h.leaveSourcePage(QStringLiteral("/nonexistent/folder/missing.mdb"));
    QCOMPARE(h.w().currentPage(), qint16(0));
    QVERIFY(h.w().fra_progress[0]->isVisible());
    QCOMPARE(h.w().sourcePage()->TxtSourceDB->text(), QStringLiteral("/nonexistent/folder/missing.mdb"));
    QCOMPARE(h.dialogs.texts("critical").size(), 1);
    QCOMPARE(h.dialogs.calls.size(), 1);
    // The destination frames follow the scenario even though the check failed.
    QCOMPARE(h.w().destinationPage()->FraMySQL->isEnabled(), serverEnabled);
    QCOMPARE(h.w().destinationPage()->FraDumpFile->isEnabled(), dumpEnabled);
}

void SourcePageTest::nextWithAFileThatOpensEnablesTheFramesOfTheScenario_data()
{
    nextWithAFileThatDoesNotOpenStays_data();
}

void SourcePageTest::nextWithAFileThatOpensEnablesTheFramesOfTheScenario()
{
    QFETCH(int, scenario);
    QFETCH(bool, serverEnabled);
    QFETCH(bool, dumpEnabled);
    const QString file = fixturePath(QStringLiteral("testV2000.mdb"));
    if (file.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    // A scenario chosen earlier and changed again: the last one counts.
    h.chooseScenario((scenario + 1) % 3);
    h.leaveSourcePage(file);
    h.click(h.w().CmdBack);
    h.chooseScenario(scenario);
    h.click(h.w().CmdNext);
    QCOMPARE(h.w().currentPage(), qint16(1));
    QVERIFY(h.w().fra_progress[1]->isVisible());
    QVERIFY(!h.w().fra_progress[0]->isVisible());
    QCOMPARE(h.w().destinationPage()->FraMySQL->isEnabled(), serverEnabled);
    QCOMPARE(h.w().destinationPage()->FraDumpFile->isEnabled(), dumpEnabled);
    QVERIFY(h.dialogs.calls.isEmpty());
}

void SourcePageTest::backAndNextOpenTheSourceAgain()
{
    const QString file = fixturePath(QStringLiteral("testV2000.mdb"));
    if (file.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    h.leaveSourcePage(file);
    QCOMPARE(h.w().currentPage(), qint16(1));
    h.click(h.w().CmdBack);
    h.w().sourcePage()->TxtSourceDB->setText(file + QStringLiteral(".gone"));
    h.click(h.w().CmdNext);
    QCOMPARE(h.w().currentPage(), qint16(0));
    QCOMPARE(h.dialogs.texts("critical").size(), 1);
}

// An Access 97 file whose text was written in code page 1251 (its header
// still says 1252): the page's choice of code page is the one its text is
// read in, and "As the file says" reads the header's.
void SourcePageTest::theChosenCodePageReadsAnAccess97FilesText()
{
    const QString original = fixturePath(QStringLiteral("testV1997.mdb"));
    if (original.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    QFile source(original);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    const qsizetype at = bytes.indexOf("hijklmnop");
    QVERIFY(at > 0);
    // "Москва-юг" in code page 1251, as many bytes as the text it replaces.
    bytes.replace(at, 9, QByteArray::fromHex("cceef1eae2e02dfee3"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("cyrillic.mdb"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    const auto secondValueOfB = [&](int codePage) {
        WizardHarness h;
        SourcePage *page = h.w().sourcePage();
        page->TxtSourceDB->setText(path);
        const int choice = page->CboSourceCodePage->findData(codePage);
        if (choice < 0)
            return QStringLiteral("<no choice for %1>").arg(codePage);
        page->CboSourceCodePage->setCurrentIndex(choice);
        if (!isTrue(page->OpenSource()))
            return QStringLiteral("<not opened>");
        Recordset rows;
        rows.open(SourceQuery::selectAll(QStringLiteral("Table1")), *h.w().conversion()->SourceDB());
        rows.moveNext();
        return rows.fields().item(QStringLiteral("B")).value().toString();
    };
    QCOMPARE(secondValueOfB(1251), QString::fromUtf8("Москва-юг"));
    QCOMPARE(secondValueOfB(0), QString::fromUtf8("Ìîñêâà-þã"));
}

QTEST_MAIN(SourcePageTest)
#include "SourcePageTest.moc"
