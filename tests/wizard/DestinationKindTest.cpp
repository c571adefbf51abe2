// The kind of the destination as the wizard offers and names it: the choice
// is reachable whatever the conversion type (as the script's dialect where
// only a script is written), every sentence that names the destination names
// the chosen kind, and a script written by "Create Dump" alone is in the
// chosen dialect.
#include "support/WizardHarness.h"

#include "converter/Converter.h"
#include "wizard/DestinationPage.h"
#include "wizard/ProgressPage.h"
#include "wizard/SourcePage.h"
#include "wizard/TablesPage.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include "RequiredInCi.h"

class DestinationKindTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void kindIsOfferedInEveryConversionType_data();
    void kindIsOfferedInEveryConversionType();
    void textsNameTheChosenKind_data();
    void textsNameTheChosenKind();
    void createDumpAloneWritesAMySqlScriptThatLoads();

private:
    QString m_source;
};

void DestinationKindTest::initTestCase()
{
    m_source = fixturePath(QStringLiteral("testV2000.mdb"));
    if (m_source.isEmpty() && RequiredInCi::active())
        QFAIL("the Access fixtures are absent");
}

void DestinationKindTest::kindIsOfferedInEveryConversionType_data()
{
    QTest::addColumn<int>("scenario");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Convert Directly") << 0 << "Server &type:";
    QTest::newRow("Create Dump") << 1 << "SQL &dialect of the script:";
    QTest::newRow("Both") << 2 << "Server &type:";
}

void DestinationKindTest::kindIsOfferedInEveryConversionType()
{
    QFETCH(int, scenario);
    QFETCH(QString, caption);
    if (m_source.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    h.chooseScenario(scenario);
    h.leaveSourcePage(m_source);
    QCOMPARE(h.w().currentPage(), qint16(1));
    DestinationPage *page = h.w().destinationPage();
    QCOMPARE(page->LblServerType->text(), caption);
    QCOMPARE(page->LblServerType->buddy(), page->CboServerType);
    QVERIFY(page->CboServerType->isVisible());
    QVERIFY(page->CboServerType->isEnabled());   // also counts the frames around it

    // Its access key reaches it, and the arrow key changes the kind.
    QApplication::setActiveWindow(&h.w());
    const Qt::Key accessKey = scenario == 1 ? Qt::Key_D : Qt::Key_T;
    QTest::keyClick(h.w().focusWidget() ? h.w().focusWidget() : &h.w(), accessKey, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), page->CboServerType);
    QTest::keyClick(page->CboServerType, Qt::Key_Down);
    QCOMPARE(page->destinationKind(), DestinationKind::MySql);
    QCOMPARE(h.w().conversion()->destinationKind(), DestinationKind::MySql);

    // Back to another conversion type, the caption follows it.
    h.click(h.w().CmdBack);
    h.chooseScenario(scenario == 1 ? 0 : 1);
    h.click(h.w().CmdNext);
    QCOMPARE(h.w().currentPage(), qint16(1));
    QCOMPARE(page->LblServerType->text(),
             scenario == 1 ? QStringLiteral("Server &type:") : QStringLiteral("SQL &dialect of the script:"));
    QCOMPARE(page->destinationKind(), DestinationKind::MySql);
}

void DestinationKindTest::textsNameTheChosenKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("convertDirectly");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("inProgress");
    QTest::addColumn<QString>("refusal");
    // SQL Server keeps the wizard's own words; another kind takes its name in them.
    QTest::newRow("SQL Server") << int(DestinationKind::SqlServer) << "Convert Directly to MSSQL"
                                << "Provide necessary information to establish connection with MSSQL server "
                                << "Select MS Access table(s) to convert into MSSQL Database  format"
                                << "Varnok Database conversion is in progress. Please wait until wizard completes "
                                   "converting your MS access database into MSSQL data source."
                                << "Please check MSSQL connection and destination dump file name";
    QTest::newRow("MySQL") << int(DestinationKind::MySql) << "Convert Directly to MySQL / MariaDB"
                           << "Provide necessary information to establish connection with MySQL / MariaDB server "
                           << "Select MS Access table(s) to convert into MySQL / MariaDB Database  format"
                           << "Varnok Database conversion is in progress. Please wait until wizard completes "
                              "converting your MS access database into MySQL / MariaDB data source."
                           << "Please check MySQL / MariaDB connection and destination dump file name";
}

void DestinationKindTest::textsNameTheChosenKind()
{
    QFETCH(int, kind);
    QFETCH(QString, convertDirectly);
    QFETCH(QString, frame);
    QFETCH(QString, heading);
    QFETCH(QString, inProgress);
    QFETCH(QString, refusal);
    if (m_source.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    ConversionWizard &w = h.w();
    h.chooseScenario(2);
    h.leaveSourcePage(m_source);
    DestinationPage *page = w.destinationPage();
    // The other kind first, so that each row also shows the texts following a change.
    page->setDestinationKind(DestinationKind(kind) == DestinationKind::MySql ? DestinationKind::SqlServer
                                                                              : DestinationKind::MySql);
    page->setDestinationKind(DestinationKind(kind));
    QCOMPARE(w.sourcePage()->OptScenario[0]->text(), convertDirectly);
    QCOMPARE(page->LblConnectionFrame->text(), frame);
    QCOMPARE(w.tablesPage()->Label2->text(), heading);
    QCOMPARE(w.progressPage()->Label4->text(), inProgress);

    // The refusal of the page, from a port that is no number (no connection is tried).
    page->TxtMySQLInfo[1]->setText(QStringLiteral("abc"));
    h.dialogs.clear();
    h.click(w.CmdNext);
    QCOMPARE(w.currentPage(), qint16(1));
    QCOMPARE(h.dialogs.texts(QStringLiteral("warning")), QStringList{refusal});
}

void DestinationKindTest::createDumpAloneWritesAMySqlScriptThatLoads()
{
    const std::optional<MySqlLogin> login = MySqlLogin::fromEnvironment();
    if (!login)
        TABVAULT_QSKIP_UNLESS_CI("no test MariaDB server (TABVAULT_TEST_MYSQL_HOST unset)");
    if (m_source.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString dump = dir.filePath(QStringLiteral("mysql.sql"));

    WizardHarness h;
    ConversionWizard &w = h.w();
    h.chooseScenario(1);
    h.leaveSourcePage(m_source);
    DestinationPage *page = w.destinationPage();
    QVERIFY(!page->FraMySQL->isEnabled());
    page->CboServerType->setCurrentIndex(page->CboServerType->findText(QStringLiteral("MySQL / MariaDB")));
    page->TxtDestDumpFile->setText(dump);
    h.click(w.CmdNext);
    QCOMPARE(w.currentPage(), qint16(2));
    h.click(w.tablesPage()->cmdSelect);
    h.click(w.CmdNext);
    QVERIFY(w.CmdFinish->isVisible());
    QVERIFY2(!w.TxtMessage->toPlainText().contains(QLatin1String("failed")), qPrintable(w.TxtMessage->toPlainText()));

    // The script loads, statement by statement, into the live server.
    QSqlDatabase db = login->connect(QStringLiteral("kind-test"));
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    {
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("DROP DATABASE IF EXISTS tabvault_kind_dump")));
        QVERIFY(query.exec(QStringLiteral("CREATE DATABASE tabvault_kind_dump")));
        QVERIFY(query.exec(QStringLiteral("USE tabvault_kind_dump")));
        QFile file(dump);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        for (const QString &line : lines)
            QVERIFY2(query.exec(line), qPrintable(line + QStringLiteral(" -> ") + query.lastError().text()));
        QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM table1")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 2);   // mdb-count: Table1 2 rows
        query.exec(QStringLiteral("DROP DATABASE tabvault_kind_dump"));
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("kind-test"));
}

QTEST_MAIN(DestinationKindTest)
#include "DestinationKindTest.moc"
