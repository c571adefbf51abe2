// The window on any screen: where a screen holds the window it keeps its own
// size and is centred; where it does not (a small screen, a large scale
// factor) the window fits the screen's available area, every button stays on
// the screen and the page area scrolls. ctest runs this test at a scale
// factor of 1 and of 2 on offscreen screens of 1024 x 600 and 1600 x 1000
// pixels (screens/); 1024 x 600 at scale 2 leaves the window 512 x 300.
#include "support/WizardHarness.h"

#include "wizard/DestinationPage.h"
#include "wizard/ProgressPage.h"
#include "wizard/QtWizardDialogs.h"
#include "wizard/ScreenFit.h"
#include "wizard/TablesPage.h"
#include "wizard/SourcePage.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <functional>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include "RequiredInCi.h"

class WizardScreenFitTest : public QObject
{
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void windowIsWholeOnTheScreen();
    void everyPageIsWholeInItsWidth();
    void fileDialogsOpenWithinTheScreen();
    void theScriptsPathIsInViewWhereOnlyAScriptIsWritten();
};

void WizardScreenFitTest::placement_data()
{
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("client");
    const QSize window(600, 450);
    const QMargins frame(4, 28, 4, 4);
    QTest::newRow("roomy screen: own size, centred") << window << frame << QRect(0, 0, 1600, 1000)
                                                     << QRect(500, 287, 600, 450);
    QTest::newRow("just fits with its frame") << window << frame << QRect(0, 0, 608, 482)
                                              << QRect(4, 28, 600, 450);
    QTest::newRow("1024 x 600 at scale 2") << window << frame << QRect(0, 0, 512, 300)
                                           << QRect(4, 28, 504, 268);
    QTest::newRow("taller than the screen only") << window << frame << QRect(0, 0, 1024, 300)
                                                 << QRect(212, 28, 600, 268);
    QTest::newRow("available area beside a panel") << window << frame << QRect(64, 24, 448, 276)
                                                   << QRect(68, 52, 440, 244);
    QTest::newRow("no frame known") << window << QMargins() << QRect(0, 0, 400, 300) << QRect(0, 0, 400, 300);
}

void WizardScreenFitTest::placement()
{
    QFETCH(QSize, wanted);
    QFETCH(QMargins, frame);
    QFETCH(QRect, available);
    QFETCH(QRect, client);
    const QRect placed = ScreenFit::place(wanted, frame, available);
    QCOMPARE(placed, client);
    // Frame and all, the window lies inside the available area.
    QVERIFY(available.contains(placed.marginsAdded(frame)));
}

void WizardScreenFitTest::windowIsWholeOnTheScreen()
{
    WizardHarness h;
    ConversionWizard &w = h.w();
    const QRect available = w.screen()->availableGeometry();
    const QRect frame = w.frameGeometry();
    QVERIFY2(available.contains(frame),
             qPrintable(QStringLiteral("window %1,%2 %3x%4 on %5x%6")
                                .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                .arg(available.width()).arg(available.height())));
    QCOMPARE(w.minimumSize(), w.maximumSize());
    const bool small = available.width() < 600 || available.height() < 450;
    if (!small) {
        QCOMPARE(w.size(), QSize(600, 450));
        return;
    }
    QVERIFY(w.width() <= 600 && w.height() <= 450);

    // Every button and the menu bar are on the screen, inside the window.
    for (QWidget *part : {static_cast<QWidget *>(w.CmdBack), static_cast<QWidget *>(w.CmdNext),
                          static_cast<QWidget *>(w.CmdCancel), static_cast<QWidget *>(w.CmdHelp),
                          static_cast<QWidget *>(w.menuBar())}) {
        const QRect global(part->mapToGlobal(QPoint(0, 0)), part->size());
        QVERIFY2(part->isVisible() && w.geometry().contains(global) && available.contains(global),
                 qPrintable(part->objectName()));
    }
    // The page area scrolls to show the rest, and a field scrolled out of
    // sight comes into view when Tab reaches it.
    auto *scroll = w.findChild<QScrollArea *>(QStringLiteral("pageScroll"));
    QVERIFY(scroll);
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    QApplication::setActiveWindow(&w);
    QWidget *top = w.sourcePage()->TxtSourceDB;
    QCOMPARE(QApplication::focusWidget(), top);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    const auto inView = [scroll](QWidget *widget) {
        return scroll->viewport()->rect().contains(QRect(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size()));
    };
    QVERIFY(!inView(top));
    // Round the Tab order to the first field again: it is scrolled back into view.
    do
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    while (QApplication::focusWidget() != top);
    QVERIFY(inView(top));
    // An arrow key moves the focus too, and what it reaches is in view.
    scroll->verticalScrollBar()->setValue(0);
    w.sourcePage()->OptScenario[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.sourcePage()->OptScenario[0], Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), w.sourcePage()->OptScenario[2]);
    QVERIFY(inView(w.sourcePage()->OptScenario[2]));

    // The help window, too, is whole on the screen.
    h.click(w.CmdHelp);
    QWidget *help = w.findChild<QWidget *>(QStringLiteral("HelpWindow"));
    QVERIFY(help && help->isVisible());
    QVERIFY2(available.contains(help->frameGeometry()),
             qPrintable(QStringLiteral("help %1x%2").arg(help->frameGeometry().width()).arg(help->frameGeometry().height())));
    help->close();

    // Finish, standing where Next stands, is on the screen too.
    w.CmdNext->hide();
    w.CmdFinish->show();
    QApplication::processEvents();
    QVERIFY(available.contains(QRect(w.CmdFinish->mapToGlobal(QPoint(0, 0)), w.CmdFinish->size())));
}

// Every page, and the end state's log and report, lies within the window's
// width: no page scrolls sideways, no button, option or caption is cut, and
// where the screen holds the window no page scrolls at all.
void WizardScreenFitTest::everyPageIsWholeInItsWidth()
{
    WizardHarness h;
    ConversionWizard &w = h.w();
    auto *scroll = w.findChild<QScrollArea *>(QStringLiteral("pageScroll"));
    QVERIFY(scroll);
    const QRect available = w.screen()->availableGeometry();
    const bool small = available.width() < 600 || available.height() < 450 + 40;
    // The table page with a list, the destination page with both kinds of fields.
    const QString nwind = fixturePath(QStringLiteral("nwind.mdb"));
    QList<QWidget *> shown(w.fra_progress.begin(), w.fra_progress.end());
    shown << static_cast<QWidget *>(w.TxtMessage);
    const auto check = [&](QWidget *page, const QString &what) {
        for (QWidget *other : shown)
            other->setVisible(other == page);
        QApplication::processEvents();
        w.activateLayouts();
        QVERIFY2(!scroll->horizontalScrollBar()->isVisible(), qPrintable(what));
        if (scroll->widget()->width() > scroll->viewport()->width()) {
            QStringList widest;
            for (QWidget *part : page->findChildren<QWidget *>())
                if (part->isVisibleTo(page) && part->minimumSizeHint().width() > scroll->viewport()->width() / 2)
                    widest << QStringLiteral("%1 %2").arg(part->objectName()).arg(part->minimumSizeHint().width());
            QFAIL(qPrintable(QStringLiteral("%1: the page needs %2 of %3: %4").arg(what).arg(scroll->widget()->width())
                                     .arg(scroll->viewport()->width()).arg(widest.join(QLatin1String(", ")))));
        }
        if (!small)
            QVERIFY2(scroll->verticalScrollBar()->maximum() == 0, qPrintable(what));
        const int room = scroll->viewport()->width();
        for (QWidget *part : page->findChildren<QWidget *>()) {
            if (!part->isVisibleTo(page) || qobject_cast<QScrollBar *>(part) || part->parentWidget() == nullptr
                || qobject_cast<QAbstractScrollArea *>(part->parentWidget()))
                continue;
            const QRect place(part->mapTo(scroll->widget(), QPoint(0, 0)), part->size());
            const QString name = what + QLatin1Char('/') + part->objectName() + QLatin1Char(' ')
                    + QLatin1String(part->metaObject()->className());
            QVERIFY2(place.left() >= 0 && place.right() < room,
                     qPrintable(QStringLiteral("%1 at %2..%3 of %4").arg(name).arg(place.left()).arg(place.right()).arg(room)));
            auto *label = qobject_cast<QLabel *>(part);
            if (qobject_cast<QAbstractButton *>(part) || (label && !label->wordWrap() && !label->text().isEmpty()))
                QVERIFY2(part->width() >= part->minimumSizeHint().width(),
                         qPrintable(QStringLiteral("%1 %2 wide, needs %3").arg(name).arg(part->width())
                                            .arg(part->minimumSizeHint().width())));
        }
    };
    if (!nwind.isEmpty()) {
        h.chooseScenario(2);
        h.leaveSourcePage(nwind);
        w.destinationPage()->TxtDestDumpFile->setText(QDir::temp().filePath(QStringLiteral("fit.sql")));
        w.destinationPage()->setDestinationKind(DestinationKind::Sqlite);
        w.destinationPage()->TxtSqliteFile->setText(QDir::temp().filePath(QStringLiteral("fit.db")));
        h.click(w.CmdNext);
        QCOMPARE(w.currentPage(), qint16(2));
        QVERIFY(w.tablesPage()->LstTables->count() > 5);
    }
    check(w.fra_progress[0], QStringLiteral("source"));
    check(w.fra_progress[1], QStringLiteral("destination, SQLite"));
    w.destinationPage()->setDestinationKind(DestinationKind::MySql);
    check(w.fra_progress[1], QStringLiteral("destination, server"));
    check(w.fra_progress[2], QStringLiteral("tables"));
    w.progressPage()->LblProgressStatus->setText(QStringLiteral("Processing table 'Order Details'"));
    check(w.fra_progress[3], QStringLiteral("progress"));
}

// The file dialogs, whose own size at a large scale factor is more than a
// small screen has, open whole within it.
void WizardScreenFitTest::fileDialogsOpenWithinTheScreen()
{
    WizardHarness h;
    ConversionWizard &w = h.w();
    const QRect available = w.screen()->availableGeometry();
    QtWizardDialogs dialogs(&w);
    const QList<std::function<QString()>> shows = {
            [&] { return dialogs.openFileName(QStringLiteral("Open Source Database"), QStringLiteral("All Files (*)")); },
            [&] { return dialogs.saveFileName(QStringLiteral("Save"), QStringLiteral("SQL Script (*.sql)")); },
            [&] { return dialogs.writeIntoFileName(QStringLiteral("Into"), QStringLiteral("All files (*)")); }};
    for (const auto &show : shows) {
        QRect seen;
        QTimer::singleShot(300, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            seen = dialog->frameGeometry();
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                if (button->isVisible())
                    QVERIFY2(available.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())),
                             qPrintable(button->text()));
            }
            dialog->close();
        });
        QVERIFY(show().isEmpty());
        QVERIFY2(seen.isValid() && available.contains(seen),
                 qPrintable(QStringLiteral("dialog %1,%2 %3x%4 on %5x%6").arg(seen.x()).arg(seen.y())
                                    .arg(seen.width()).arg(seen.height()).arg(available.width()).arg(available.height())));
    }
}

// Create Dump: the dump file's path, the one field the page has then, is in
// view on arrival, though the server's frame above it fills a small window.
void WizardScreenFitTest::theScriptsPathIsInViewWhereOnlyAScriptIsWritten()
{
    const QString nwind = fixturePath(QStringLiteral("nwind.mdb"));
    if (nwind.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    ConversionWizard &w = h.w();
    h.chooseScenario(1);
    h.leaveSourcePage(nwind);
    QCOMPARE(w.currentPage(), qint16(1));
    QApplication::processEvents();
    auto *scroll = w.findChild<QScrollArea *>(QStringLiteral("pageScroll"));
    QLineEdit *path = w.destinationPage()->TxtDestDumpFile;
    const QRect place(path->mapTo(scroll->viewport(), QPoint(0, 0)), path->size());
    QVERIFY2(scroll->viewport()->rect().contains(place),
             qPrintable(QStringLiteral("%1,%2 in %3x%4").arg(place.x()).arg(place.y())
                                .arg(scroll->viewport()->width()).arg(scroll->viewport()->height())));
}

QTEST_MAIN(WizardScreenFitTest)
#include "WizardScreenFitTest.moc"
