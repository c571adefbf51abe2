// The About dialog on its own: its caption and addresses, Order Now asking the
// browser every time, and OK, Enter and Esc closing it.
#include "support/CountingUrlOpener.h"

#include "about/frmAbout.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class AboutDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void showsTheTitleAndTheSupportAddress();
    void showsTheBuildsVersionUnderTheTitle();
    void orderNowOpensThePageEveryTimeAndStaysOpen();
    void closes_data();
    void closes();
};

void AboutDialogTest::showsTheTitleAndTheSupportAddress()
{
    CountingUrlOpener urls;
    frmAbout dialog(urls);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About Tabvault"));
    QCOMPARE(dialog.Label1->text(), QStringLiteral("support@tabvault.example"));
    QCOMPARE(dialog.Label1->textFormat(), Qt::PlainText);
    QCOMPARE(dialog.cmdOK->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.Command1->text(), QStringLiteral("Order Now"));
    QVERIFY(dialog.cmdOK->isDefault());
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint));
}

void AboutDialogTest::showsTheBuildsVersionUnderTheTitle()
{
    CountingUrlOpener urls;
    frmAbout dialog(urls);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The version of the build, the same that tabvault --version prints.
    QCOMPARE(dialog.lblVersion->text(), QStringLiteral("Version " TABVAULT_VERSION));
    QVERIFY(dialog.lblVersion->isVisible());
    const QLabel *title = dialog.findChild<QLabel *>(QStringLiteral("lblTitle"));
    QVERIFY(title);
    QVERIFY(dialog.lblVersion->geometry().top() >= title->geometry().bottom());
    QVERIFY(dialog.lblVersion->geometry().bottom() < dialog.Label1->geometry().top());
}

void AboutDialogTest::orderNowOpensThePageEveryTimeAndStaysOpen()
{
    CountingUrlOpener urls;
    frmAbout dialog(urls);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    QCOMPARE(urls.opened.size(), 3);
    for (const QUrl &url : urls.opened)
        QCOMPARE(url, QUrl(QStringLiteral("https://tabvault.example/")));
    QVERIFY(dialog.isVisible());
}

void AboutDialogTest::closes_data()
{
    QTest::addColumn<int>("how");   // 0 OK clicked, 1 Enter, 2 Esc
    QTest::newRow("OK") << 0;
    QTest::newRow("Enter") << 1;
    QTest::newRow("Esc") << 2;
}

void AboutDialogTest::closes()
{
    QFETCH(int, how);
    CountingUrlOpener urls;
    frmAbout dialog(urls);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    if (how == 0)
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    else
        QTest::keyClick(&dialog, how == 1 ? Qt::Key_Return : Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QVERIFY(urls.opened.isEmpty());
}

QTEST_MAIN(AboutDialogTest)
#include "AboutDialogTest.moc"
