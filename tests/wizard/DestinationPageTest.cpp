// The destination page: its defaults, the server type, the dump file Browse,
// the port text, and the checks of Next in each scenario, against a closed
// port, against the live MariaDB server, and against the TDS test double
// refusing a SQL Server login.
#include "support/WizardHarness.h"

#include "TdsTestServer.h"

#include "converter/Converter.h"
#include "wizard/DestinationPage.h"
#include "wizard/SourcePage.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QFileInfo>
#include <QTest>
#include "RequiredInCi.h"

namespace {

const QString dumpMessage = QStringLiteral("You should enter the destination dump file name");
const QString bothMessage = QStringLiteral("Please check MSSQL connection and destination dump file name");
// The same refusal where the server type is MySQL / MariaDB: it names that kind.
const QString bothMessageMySql =
        QStringLiteral("Please check MySQL / MariaDB connection and destination dump file name");

// A loopback port that nothing listens on.
QString closedPort()
{
    return QStringLiteral("1");
}

} // namespace

class DestinationPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsWithTheDefaults();
    void serverTypeSetsTheDefaultPortAndTheConverterKind();
    void aPortTypedByTheUserStaysWhenTheTypeChanges();
    void dumpFileNameGetsTheSqlEnding_data();
    void dumpFileNameGetsTheSqlEnding();
    void browseForTheDumpFile();
    void portText_data();
    void portText();
    void nextChecksTheScenario_data();
    void nextChecksTheScenario();
    void nextOpensTheLiveServer_data();
    void nextOpensTheLiveServer();
    void aMissingDatabaseDoesNotStopNext();
    void aRefusedSqlServerLoginShowsTheServersReason();
    void aSqliteFileThatCannotBeWrittenIsRefused();
    void browseForTheSqliteFileAsksNothingOfAFileThatIsThere();

private:
    // Leaves the source page for the destination page in the scenario.
    void reachDestination(WizardHarness &h, int scenario);

    QString m_source;
};

void DestinationPageTest::initTestCase()
{
    m_source = fixturePath(QStringLiteral("testV2000.mdb"));
}

void DestinationPageTest::reachDestination(WizardHarness &h, int scenario)
{
    h.chooseScenario(scenario);
    h.leaveSourcePage(m_source);
    QCOMPARE(h.w().currentPage(), qint16(1));
    h.dialogs.clear();
}

void DestinationPageTest::startsWithTheDefaults()
{
    WizardHarness h;
    DestinationPage *page = h.w().destinationPage();
    QCOMPARE(page->LblConnectionFrame->text(),
             QStringLiteral("Provide necessary information to establish connection with MSSQL server "));
    QCOMPARE(page->FraDumpFile->title(), QStringLiteral("Destination dump file path:"));
    const QStringList defaults = {"local", "1433", "sa", "", "test"};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(page->TxtMySQLInfo[i]->text(), defaults.at(i));
    QCOMPARE(page->TxtMySQLInfo[3]->echoMode(), QLineEdit::Password);
    QCOMPARE(page->TxtMySQLInfo[3]->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                      page->TxtMySQLInfo[3]),
             0x2022);
    QCOMPARE(page->TxtDestDumpFile->text(),
             QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/varnok-acess-to-msql-conversion.sql")));
    QCOMPARE(page->CboServerType->currentText(), QStringLiteral("Microsoft SQL Server"));
    QCOMPARE(page->CboServerType->count(), 4);
    QCOMPARE(page->CboServerType->itemText(1), QStringLiteral("MySQL / MariaDB"));
    QCOMPARE(page->CboServerType->itemText(2), QStringLiteral("PostgreSQL"));
    QCOMPARE(page->CboServerType->itemText(3), QStringLiteral("SQLite database file"));
    QCOMPARE(page->LblServerType->buddy(), page->CboServerType);
    QCOMPARE(h.w().conversion()->destinationKind(), DestinationKind::SqlServer);
}

void DestinationPageTest::serverTypeSetsTheDefaultPortAndTheConverterKind()
{
    WizardHarness h;
    DestinationPage *page = h.w().destinationPage();
    page->CboServerType->setCurrentIndex(1);
    QCOMPARE(page->TxtMySQLInfo[1]->text(), QStringLiteral("3306"));
    QCOMPARE(h.w().conversion()->destinationKind(), DestinationKind::MySql);
    page->CboServerType->setCurrentIndex(0);
    QCOMPARE(page->TxtMySQLInfo[1]->text(), QStringLiteral("1433"));
    QCOMPARE(h.w().conversion()->destinationKind(), DestinationKind::SqlServer);
}

void DestinationPageTest::aPortTypedByTheUserStaysWhenTheTypeChanges()
{
    WizardHarness h;
    DestinationPage *page = h.w().destinationPage();
    page->TxtMySQLInfo[1]->setText(QStringLiteral("14330"));
    page->CboServerType->setCurrentIndex(1);
    QCOMPARE(page->TxtMySQLInfo[1]->text(), QStringLiteral("14330"));
    QCOMPARE(h.w().conversion()->destinationKind(), DestinationKind::MySql);
}

void DestinationPageTest::dumpFileNameGetsTheSqlEnding_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no ending") << "/data/backup" << "/data/backup.sql";
    QTest::newRow("another ending") << "dump.txt" << "dump.txt.sql";
    QTest::newRow("lower case") << "/data/a.sql" << "/data/a.sql";
    QTest::newRow("upper case") << "/data/A.SQL" << "/data/A.SQL";
    QTest::newRow("mixed case") << "/data/a.SqL" << "/data/a.SqL";
    QTest::newRow("shorter than the ending") << "sql" << "sql.sql";
    QTest::newRow("ending without a dot") << "/data/mysql" << "/data/mysql.sql";
}

void DestinationPageTest::dumpFileNameGetsTheSqlEnding()
{
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    WizardHarness h;
    h.dialogs.fileNames = {chosen};
    h.click(h.w().destinationPage()->CmdSaveDumpFile);
    QCOMPARE(h.w().destinationPage()->TxtDestDumpFile->text(), expected);
}

void DestinationPageTest::browseForTheDumpFile()
{
    WizardHarness h;
    DestinationPage *page = h.w().destinationPage();
    page->TxtDestDumpFile->setText(QStringLiteral("/kept.sql"));
    h.dialogs.fileNames = {QString()};
    h.click(page->CmdSaveDumpFile);
    QCOMPARE(h.dialogs.calls.size(), 1);
    QCOMPARE(h.dialogs.calls.at(0).kind, QStringLiteral("save"));
    QCOMPARE(h.dialogs.calls.at(0).text, QStringLiteral("Save database into SQL script"));
    QCOMPARE(h.dialogs.calls.at(0).filter, QStringLiteral("SQL Script (*.sql)"));
    QCOMPARE(page->TxtDestDumpFile->text(), QStringLiteral("/kept.sql"));
}

void DestinationPageTest::portText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");   // -1: not a number
    QTest::newRow("plain") << "1433" << 1433;
    QTest::newRow("blanks around") << "  1433 " << 1433;
    QTest::newRow("fraction") << "3306.4" << 3306;
    QTest::newRow("half to even") << "2.5" << 2;
    QTest::newRow("letters") << "abc" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("blanks only") << "   " << -1;
    QTest::newRow("beyond 32 bits") << "4294967296" << -1;
}

void DestinationPageTest::portText()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    const std::optional<qint32> value = DestinationPage::portNumber(text);
    if (port < 0)
        QVERIFY(!value);
    else
        QCOMPARE(value.value_or(-1), port);
}

void DestinationPageTest::nextChecksTheScenario_data()
{
    QTest::addColumn<int>("scenario");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("dumpFile");
    QTest::addColumn<QStringList>("seen");   // the dialogs, in order
    const QString refused = QStringLiteral("critical");   // the provider's reason, whatever its words
    const int mySql = int(DestinationKind::MySql);
    const int sqlServer = int(DestinationKind::SqlServer);
    QTest::newRow("server: refused") << 0 << mySql << closedPort() << "/tmp/x.sql" << QStringList{refused};
    QTest::newRow("server: port of letters") << 0 << mySql << "abc" << "/tmp/x.sql" << QStringList{};
    QTest::newRow("server: empty port") << 0 << mySql << "" << "/tmp/x.sql" << QStringList{};
    QTest::newRow("dump: empty name") << 1 << mySql << "abc" << "" << QStringList{"warning: " + dumpMessage};
    QTest::newRow("both: refused") << 2 << mySql << closedPort() << "/tmp/x.sql"
                                   << QStringList{refused, "warning: " + bothMessageMySql};
    QTest::newRow("both: empty name, server still tried") << 2 << mySql << closedPort() << ""
                                                         << QStringList{refused, "warning: " + bothMessageMySql};
    QTest::newRow("both: port of letters") << 2 << mySql << "abc" << "/tmp/x.sql"
                                           << QStringList{"warning: " + bothMessageMySql};
    QTest::newRow("both: port of letters, SQL Server") << 2 << sqlServer << "abc" << "/tmp/x.sql"
                                                       << QStringList{"warning: " + bothMessage};
    // A dump file the run could not write is refused here, with the reason,
    // not found out after the start.
    QTest::newRow("dump: no such folder") << 1 << mySql << "abc" << "/no-such-folder/x.sql"
                                          << QStringList{"warning: The dump file '/no-such-folder/x.sql' cannot be "
                                                         "written: its folder '/no-such-folder' does not exist"};
    QTest::newRow("dump: folder is a file") << 1 << mySql << "abc" << "/proc/version/x.sql"
                                            << QStringList{"warning: The dump file '/proc/version/x.sql' cannot be "
                                                           "written: '/proc/version' is not a folder"};
}

void DestinationPageTest::nextChecksTheScenario()
{
    QFETCH(int, scenario);
    QFETCH(int, kind);
    QFETCH(QString, port);
    QFETCH(QString, dumpFile);
    QFETCH(QStringList, seen);
    if (m_source.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    reachDestination(h, scenario);
    DestinationPage *page = h.w().destinationPage();
    page->setDestinationKind(DestinationKind(kind));
    page->TxtMySQLInfo[0]->setText(QStringLiteral("127.0.0.1"));
    page->TxtMySQLInfo[1]->setText(port);
    page->TxtDestDumpFile->setText(dumpFile);
    h.click(h.w().CmdNext);
    QCOMPARE(h.w().currentPage(), qint16(1));
    QVERIFY(h.w().fra_progress[1]->isVisible());
    QStringList transcript = h.dialogs.transcript();
    for (QString &line : transcript)
        if (line.startsWith(QLatin1String("critical: ")))
            line = QStringLiteral("critical");
    QCOMPARE(transcript, seen);
    // Nothing typed is lost.
    QCOMPARE(page->TxtMySQLInfo[1]->text(), port);
    QCOMPARE(page->TxtDestDumpFile->text(), dumpFile);
}

void DestinationPageTest::nextOpensTheLiveServer_data()
{
    QTest::addColumn<int>("scenario");
    QTest::addColumn<QString>("portDecoration");
    QTest::newRow("server") << 0 << "%1";
    QTest::newRow("both") << 2 << "%1";
    QTest::newRow("server, blanks around the port") << 0 << "  %1  ";
}

void DestinationPageTest::nextOpensTheLiveServer()
{
    QFETCH(int, scenario);
    QFETCH(QString, portDecoration);
    const std::optional<MySqlLogin> login = MySqlLogin::fromEnvironment();
    if (!login)
        TABVAULT_QSKIP_UNLESS_CI("no test MariaDB server (TABVAULT_TEST_MYSQL_HOST unset)");
    if (m_source.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    reachDestination(h, scenario);
    h.enterMySql(*login, QStringLiteral("tabvault_wizard_dest"));
    h.w().destinationPage()->TxtMySQLInfo[1]->setText(portDecoration.arg(login->port));
    h.click(h.w().CmdNext);
    QVERIFY2(h.dialogs.calls.isEmpty(), qPrintable(h.dialogs.transcript().join('\n')));
    QCOMPARE(h.w().currentPage(), qint16(2));
}

void DestinationPageTest::aMissingDatabaseDoesNotStopNext()
{
    const std::optional<MySqlLogin> login = MySqlLogin::fromEnvironment();
    if (!login)
        TABVAULT_QSKIP_UNLESS_CI("no test MariaDB server (TABVAULT_TEST_MYSQL_HOST unset)");
    if (m_source.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    reachDestination(h, 0);
    h.enterMySql(*login, QStringLiteral("tabvault_no_such_database_here"));
    h.click(h.w().CmdNext);
    QCOMPARE(h.w().currentPage(), qint16(2));
    QVERIFY(h.dialogs.calls.isEmpty());
}

// Through Qt's ODBC driver, unixODBC and FreeTDS: the message names the
// server's own reason, and the login was tried once.
void DestinationPageTest::aRefusedSqlServerLoginShowsTheServersReason()
{
    if (m_source.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    TdsTestServer server;
    QVERIFY(server.port() != 0);
    server.refuseLogins();
    WizardHarness h;
    reachDestination(h, 0);
    DestinationPage *page = h.w().destinationPage();
    page->setDestinationKind(DestinationKind::SqlServer);
    const QString texts[5] = {QStringLiteral("127.0.0.1"), QString::number(server.port()), QStringLiteral("sa"),
                              QStringLiteral("wrong-password"), QStringLiteral("shop")};
    for (int i = 0; i < 5; ++i)
        page->TxtMySQLInfo[i]->setText(texts[i]);
    h.click(h.w().CmdNext);
    QCOMPARE(h.w().currentPage(), qint16(1));
    const QStringList transcript = h.dialogs.transcript();
    QCOMPARE(transcript.size(), 1);
    QVERIFY2(transcript.first().startsWith(QLatin1String("critical: ")), qPrintable(transcript.first()));
    QVERIFY2(transcript.first().contains(QLatin1String("Login failed for user 'sa'.")), qPrintable(transcript.first()));
    QVERIFY2(!transcript.first().contains(QLatin1String("wrong-password")), qPrintable(transcript.first()));
    QVERIFY(server.waitForClients(10000));
    QCOMPARE(server.logins(), 1);
    // The password is where a refused login is mended.
    QCOMPARE(h.w().focusWidget(), page->TxtMySQLInfo[3]);
}

void DestinationPageTest::aSqliteFileThatCannotBeWrittenIsRefused()
{
    if (m_source.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    reachDestination(h, 0);
    DestinationPage *page = h.w().destinationPage();
    page->setDestinationKind(DestinationKind::Sqlite);
    page->TxtSqliteFile->setText(QStringLiteral("/no-such-folder/shop.db"));
    h.click(h.w().CmdNext);
    QCOMPARE(h.w().currentPage(), qint16(1));
    QCOMPARE(h.dialogs.transcript(),
             QStringList{QStringLiteral("warning: The database file '/no-such-folder/shop.db' cannot be written: its "
                                        "folder '/no-such-folder' does not exist")});
    QVERIFY(!QFileInfo::exists(QStringLiteral("/no-such-folder")));
}

void DestinationPageTest::browseForTheSqliteFileAsksNothingOfAFileThatIsThere()
{
    WizardHarness h;
    DestinationPage *page = h.w().destinationPage();
    page->setDestinationKind(DestinationKind::Sqlite);
    h.dialogs.fileNames = {QStringLiteral("/tmp/existing.db")};
    h.click(page->CmdBrowseSqliteFile);
    // Not a save dialog that would ask to replace the file it converts into.
    QCOMPARE(h.dialogs.calls.size(), 1);
    QCOMPARE(h.dialogs.calls.at(0).kind, QStringLiteral("write into"));
    QCOMPARE(page->TxtSqliteFile->text(), QStringLiteral("/tmp/existing.db"));
}

QTEST_MAIN(DestinationPageTest)
#include "DestinationPageTest.moc"
