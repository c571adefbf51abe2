// The wizard against a server that stops answering, as a user meets it: a
// relay between the wizard and the test MariaDB holds every answer from a
// moment the test chooses. The window's thread keeps serving its events
// meanwhile, and Cancel ends the login or the run at once, not when the
// server's time limit runs out.
#include "support/WizardHarness.h"

#include "FreezingRelay.h"
#include "wizard/BackgroundWork.h"
#include "wizard/DestinationPage.h"
#include "wizard/ProgressPage.h"
#include "wizard/RunReportView.h"
#include "wizard/TablesPage.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include "RequiredInCi.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString exitQuestion = QStringLiteral("Are you sure you want to exit the wizard?");

// How long the test lets the relay hold before it presses Cancel.
constexpr qint64 holdMs = 600;
// Cancel must end the work within this, whatever the server does: an upper
// bound on a fault (a window held until the server's minute runs out), not
// a measure of speed.
constexpr qint64 cancelBoundMs = 2000;

// Ticks of a timer of the window's thread: the longest gap between two
// shows whether the thread served its events all along.
class TickWatch
{
public:
    TickWatch()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longestGap = std::max(m_longestGap, now - m_last);
            m_last = now;
            ++m_ticks;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longestGap = 0;
        m_ticks = 0;
        m_timer.start();
    }
    qint64 longestGap() const { return m_longestGap; }
    int ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longestGap = 0;
    int m_ticks = 0;
};

// Connects through the relay, so that it stops at this very moment.
void stopRelayNow(FreezingRelay &relay)
{
    relay.freezeAtConnection(1);
    const int trigger = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(relay.port());
    QVERIFY(trigger >= 0 && ::connect(trigger, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    std::chrono::steady_clock::time_point when;
    const bool frozen = relay.waitForFrozen(std::chrono::seconds(5), &when);
    ::close(trigger);
    QVERIFY(frozen);
}

} // namespace

class WizardPausedServerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cancelDuringTheLogin();
    void cancelDuringTheRun();
    void cleanup();

private:
    std::optional<MySqlLogin> m_login;
    QString m_source;
};

void WizardPausedServerTest::initTestCase()
{
    m_login = MySqlLogin::fromEnvironment();
    m_source = fixturePath(QStringLiteral("nwind.mdb"));
}

void WizardPausedServerTest::cleanup()
{
    // A login the wizard gave up ends once the relay has gone.
    QTRY_VERIFY_WITH_TIMEOUT(BackgroundWork::abandonedRunning() == 0, 40000);
}

void WizardPausedServerTest::cancelDuringTheLogin()
{
    if (!m_login || m_source.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("no test MariaDB server or no Access fixtures");
    FreezingRelay relay(m_login->port.toUShort());
    QVERIFY(relay.isListening());
    relay.freezeAtConnection(1);   // the wizard's login is never answered
    {
        WizardHarness h;
        ConversionWizard &w = h.w();
        h.chooseScenario(0);
        h.leaveSourcePage(m_source);
        QCOMPARE(w.currentPage(), qint16(1));
        MySqlLogin through = *m_login;
        through.host = QStringLiteral("127.0.0.1");
        through.port = QString::number(relay.port());
        h.enterMySql(through, QStringLiteral("tabvault_wizard_paused"));

        TickWatch watch;
        watch.start();
        QTest::mouseClick(w.CmdNext, Qt::LeftButton);
        QVERIFY(w.busy());
        QTest::qWait(int(holdMs));
        // The window served its events while the server held the login,
        // and the page waits: Next and Back do nothing meanwhile.
        QVERIFY(w.busy());
        QVERIFY2(watch.longestGap() < 500, qPrintable(QString::number(watch.longestGap())));
        QVERIFY(watch.ticks() > 10);
        QVERIFY(!w.CmdNext->isEnabled());
        QVERIFY(!w.CmdBack->isEnabled());
        QVERIFY(w.CmdCancel->isEnabled());
        QCOMPARE(w.currentPage(), qint16(1));

        // Cancel, answered No, changes nothing; answered Yes, the window goes now.
        h.dialogs.answers = {false};
        QTest::mouseClick(w.CmdCancel, Qt::LeftButton);
        QVERIFY(w.isVisible() && w.busy());
        h.dialogs.answers = {true};
        QElapsedTimer cancel;
        cancel.start();
        QTest::mouseClick(w.CmdCancel, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), int(cancelBoundMs));
        QVERIFY2(cancel.elapsed() < cancelBoundMs, qPrintable(QString::number(cancel.elapsed())));
        QVERIFY(!w.conversion());
        QCOMPARE(h.dialogs.texts(QStringLiteral("question")), (QStringList{exitQuestion, exitQuestion}));
        // Nothing of the given-up login reaches the user.
        QVERIFY(h.dialogs.texts(QStringLiteral("critical")).isEmpty());
    }
}

void WizardPausedServerTest::cancelDuringTheRun()
{
    if (!m_login || m_source.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("no test MariaDB server or no Access fixtures");
    FreezingRelay relay(m_login->port.toUShort());
    QVERIFY(relay.isListening());
    WizardHarness h;
    ConversionWizard &w = h.w();
    h.chooseScenario(0);
    h.leaveSourcePage(m_source);
    MySqlLogin through = *m_login;
    through.host = QStringLiteral("127.0.0.1");
    through.port = QString::number(relay.port());
    h.enterMySql(through, QStringLiteral("tabvault_wizard_paused"));
    h.click(w.CmdNext);
    QCOMPARE(w.currentPage(), qint16(2));
    h.checkTables({"Order Details", "Orders"});

    // Once a tenth of Order Details is shown sent, the server stops answering.
    bool stopped = false;
    QObject::connect(w.progressPage(), &ProgressPage::progressShown, &w, [&](const QString &, int bar) {
        if (stopped || !w.runActive() || bar < 10)
            return;
        stopped = true;
        stopRelayNow(relay);
    });
    TickWatch watch;
    QElapsedTimer sinceStop;
    QElapsedTimer sinceCancel;
    qint64 holdGap = -1;
    int holdTicks = 0;
    QString shownAtStop;
    WizardHarness::whileBusy = [&] {
        if (!stopped)
            return;
        if (!sinceStop.isValid()) {
            sinceStop.start();
            watch.start();
            shownAtStop = w.progressPage()->LblProgressDetail->text();
            return;
        }
        if (sinceCancel.isValid() || sinceStop.elapsed() < holdMs)
            return;
        holdGap = watch.longestGap();
        holdTicks = watch.ticks();
        h.dialogs.answers = {true};
        sinceCancel.start();
        QTest::mouseClick(w.CmdCancel, Qt::LeftButton);
    };
    h.click(w.CmdNext);
    QVERIFY(stopped);
    QVERIFY(sinceCancel.isValid());
    const qint64 cancelTook = sinceCancel.elapsed();
    QVERIFY(w.CmdFinish->isVisible());
    QVERIFY2(cancelTook < cancelBoundMs + 300, qPrintable(QString::number(cancelTook)));
    QVERIFY2(holdGap >= 0 && holdGap < 500, qPrintable(QString::number(holdGap)));
    QVERIFY(holdTicks > 10);
    // The loss the cancel caused (a session it gave up) is the log's to tell,
    // not an alarm over it.
    QVERIFY2(h.dialogs.texts(QStringLiteral("critical")).isEmpty(), qPrintable(h.dialogs.transcript().join('\n')));
    Q_UNUSED(shownAtStop);

    // The log names the tables as far as they got; the report's counts add up.
    const QString log = w.TxtMessage->toPlainText();
    QVERIFY2(!log.contains(QLatin1String("Table 'Order Details' was successed converted")), qPrintable(log));
    QVERIFY2(!log.contains(QLatin1String("Start processing table 'Orders'")), qPrintable(log));
    QTableWidget *report = w.reportView()->TblReport;
    QVERIFY(report->rowCount() >= 2);
    QString counts;
    for (int row = 0; row < report->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < report->columnCount(); ++column)
            cells << (report->item(row, column) ? report->item(row, column)->text() : QString());
        counts += cells.join(QLatin1String(" | ")) + QLatin1Char('\n');
    }
    qInfo().noquote() << counts;
    // Every table's counts add up to its rows in the source: those known to
    // be on the server, those whose fate the lost server left unknown, those
    // not sent and those not read.
    QStringList headers;
    for (int column = 0; column < report->columnCount(); ++column)
        headers << report->horizontalHeaderItem(column)->text();
    const qsizetype rowsColumn = headers.indexOf(QStringLiteral("Rows"));
    const qsizetype statusColumn = headers.indexOf(QStringLiteral("Status"));
    QVERIFY(rowsColumn == 1 && statusColumn > 2);
    // The tables the run started; the totals line sums the others too.
    int started = 0;
    for (int row = 0; row + 1 < report->rowCount(); ++row) {
        if (report->item(row, int(statusColumn))->text() == QLatin1String("not started"))
            continue;
        ++started;
        qint64 sum = 0;
        for (qsizetype column = rowsColumn + 1; column < statusColumn; ++column)
            sum += report->item(row, int(column))->text().toLongLong();
        QVERIFY2(sum == report->item(row, int(rowsColumn))->text().toLongLong(), qPrintable(counts));
    }
    QCOMPARE(started, 1);
}

QTEST_MAIN(WizardPausedServerTest)
#include "WizardPausedServerTest.moc"
