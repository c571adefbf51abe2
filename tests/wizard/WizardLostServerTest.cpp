// The server lost under a wizard run: the live MariaDB ends the wizard's
// sessions while a large table is copied. The run stops at that table, the
// window says why at once in a message and ends, its log opens at the table
// that was interrupted and names the tables after it as not converted.
#include "support/WizardHarness.h"

#include "wizard/DestinationPage.h"
#include "wizard/ProgressPage.h"
#include "wizard/TablesPage.h"

#include "RequiredInCi.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

class WizardLostServerTest : public QObject
{
    Q_OBJECT

private slots:
    void lostServerEndsTheRunAndSaysWhyAtOnce();
};

void WizardLostServerTest::lostServerEndsTheRunAndSaysWhyAtOnce()
{
    const std::optional<MySqlLogin> login = MySqlLogin::fromEnvironment();
    const QString nwind = fixturePath(QStringLiteral("nwind.mdb"));
    if (!login || nwind.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("no test MariaDB server (TABVAULT_TEST_MYSQL_HOST unset) or no Access fixtures");

    // The test's own session, which ends the wizard's: the same login may
    // end its own other sessions, as an administrator ends a hung client.
    // Only the sessions in the run's database go, so the other tests on the
    // shared server keep theirs.
    QSqlDatabase killer = login->connect(QStringLiteral("lost-server-killer"));
    QVERIFY2(killer.isOpen(), qPrintable(killer.lastError().text()));
    const QString database = QStringLiteral("tabvault_wizard_lost");

    WizardHarness h;
    ConversionWizard &w = h.w();
    h.chooseScenario(0);
    h.leaveSourcePage(nwind);
    h.enterMySql(*login, database);
    h.click(w.CmdNext);
    QCOMPARE(w.currentPage(), qint16(2));
    h.checkTables({"Order Details", "Orders"});

    bool killed = false;
    QString killFailure;
    QObject::connect(w.progressPage(), &ProgressPage::progressShown, &w, [&](const QString &, int bar) {
        if (killed || !w.runActive() || bar < 10)
            return;
        killed = true;
        QSqlQuery sessions(killer);
        sessions.prepare(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST "
                                        "WHERE USER = ? AND DB = ? AND ID <> CONNECTION_ID()"));
        sessions.addBindValue(login->user);
        sessions.addBindValue(database);
        if (!sessions.exec()) {
            killFailure = sessions.lastError().text();
            return;
        }
        QList<qint64> ids;
        while (sessions.next())
            ids.append(sessions.value(0).toLongLong());
        for (qint64 id : ids) {
            QSqlQuery kill(killer);
            kill.exec(QStringLiteral("KILL CONNECTION %1").arg(id));
        }
        if (ids.isEmpty())
            killFailure = QStringLiteral("no session of the wizard's on the server");
    });
    h.click(w.CmdNext);
    QVERIFY(killed);
    QVERIFY2(killFailure.isEmpty(), qPrintable(killFailure));

    // The run ended at the table in progress, and the message came with the end state.
    QVERIFY(w.CmdFinish->isVisible());
    const QStringList messages = h.dialogs.texts(QStringLiteral("critical"));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QLatin1String("The connection to the server was lost (")),
             qPrintable(messages.first()));
    QVERIFY(messages.first().endsWith(QLatin1String("the log says how far each table got.")));

    QPlainTextEdit *box = w.TxtMessage;
    const QStringList lines = box->toPlainText().split(QLatin1Char('\n'));
    qsizetype interrupted = -1;
    for (qsizetype i = 0; i < lines.size() && interrupted < 0; ++i)
        if (lines.at(i).contains(QLatin1String("Table 'Order Details' was interrupted: the connection to the "
                                               "server was lost")))
            interrupted = i;
    QVERIFY2(interrupted >= 0, qPrintable(box->toPlainText()));
    QVERIFY(box->toPlainText().contains(
            QLatin1String("Table 'Orders' was not converted: the connection to the server was lost")));
    QVERIFY(!box->toPlainText().contains(QLatin1String("Table 'Orders' was successed converted")));
    // The log opens with that line in view (at its top where the log is long enough).
    const QTextBlock block = box->document()->findBlockByNumber(int(interrupted));
    const QRect start = box->cursorRect(QTextCursor(block));
    QVERIFY(box->viewport()->rect().contains(start));
    const int top = box->cursorForPosition(QPoint(4, 4)).blockNumber();
    QVERIFY(top == interrupted || box->verticalScrollBar()->value() == box->verticalScrollBar()->maximum());

    QSqlQuery(killer).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + database);
    killer.close();
    killer = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("lost-server-killer"));
}

QTEST_MAIN(WizardLostServerTest)
#include "WizardLostServerTest.moc"
