// The table selection page: the list built from a real catalogue, rebuilt on
// every arrival, Select All, and the two options.
#include "support/WizardHarness.h"

#include "wizard/TablesPage.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include "RequiredInCi.h"

namespace {

QList<bool> checks(const QListWidget *list)
{
    QList<bool> result;
    for (int i = 0; i < list->count(); ++i)
        result.append(list->item(i)->checkState() == Qt::Checked);
    return result;
}

} // namespace

class TablesPageTest : public QObject
{
    Q_OBJECT

private slots:
    void tableNameOfACatalogueEntry_data();
    void tableNameOfACatalogueEntry();
    void listsTheUserTablesUnchecked();
    void backAndNextRebuildTheListAndKeepTheOptions();
    void selectAllChecksEveryEntry();
    void spaceTogglesTheCurrentEntry();
    void aSourceWithoutUserTablesGivesAnEmptyList();

private:
    // Reaches the table selection page of a fixture in the dump-only scenario.
    bool reachTables(WizardHarness &h, const QString &fixture, const QString &password = QString());
};

bool TablesPageTest::reachTables(WizardHarness &h, const QString &fixture, const QString &password)
{
    h.chooseScenario(1);
    h.leaveSourcePage(fixturePath(fixture), password);
    h.click(h.w().CmdNext);
    return h.w().currentPage() == 2 && h.dialogs.calls.isEmpty();
}

void TablesPageTest::tableNameOfACatalogueEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "Customers:91" << "Customers";
    QTest::newRow("blanks") << "Order Details:2155" << "Order Details";
    QTest::newRow("colon in the name") << "Sales: 2024:12" << "Sales: 2024";
    QTest::newRow("no count") << "Odd" << "Odd";
}

void TablesPageTest::tableNameOfACatalogueEntry()
{
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QCOMPARE(TablesPage::tableNameOf(entry), name);
}

void TablesPageTest::listsTheUserTablesUnchecked()
{
    if (fixturePath(QStringLiteral("nwind.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    QVERIFY(reachTables(h, QStringLiteral("nwind.mdb")));
    const QStringList names = h.tableNames();
    const QStringList expected = {"Order Details", "Orders", "Products", "Shippers", "Categories",
                                  "Customers", "Employees", "Suppliers", QString::fromUtf8("Umsätze")};
    QCOMPARE(QSet<QString>(names.begin(), names.end()), QSet<QString>(expected.begin(), expected.end()));
    QCOMPARE(names.size(), expected.size());
    QCOMPARE(checks(h.w().tablesPage()->LstTables), QList<bool>(expected.size(), false));
    QVERIFY(!h.w().tablesPage()->ChkNoData->isChecked());
    QVERIFY(h.w().tablesPage()->ChkDropTables->isChecked());
    QVERIFY(h.w().tablesPage()->ChkDesign->isChecked());
    QCOMPARE(h.w().tablesPage()->ChkDesign->text(), QStringLiteral("Convert the design"));
    QVERIFY(!h.w().tablesPage()->ChkKeepCase->isChecked());
    QCOMPARE(h.w().tablesPage()->ChkKeepCase->text(), QStringLiteral("Keep the names' case"));
}

void TablesPageTest::backAndNextRebuildTheListAndKeepTheOptions()
{
    if (fixturePath(QStringLiteral("testV2000.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    QVERIFY(reachTables(h, QStringLiteral("testV2000.mdb")));
    TablesPage *page = h.w().tablesPage();
    const QStringList names = h.tableNames();
    QCOMPARE(names, (QStringList{"Table1", "Table2", "Table3", "Table4"}));
    h.checkTables({"Table2", "Table4"});
    h.click(page->ChkNoData);
    h.click(page->ChkDropTables);
    h.click(h.w().CmdBack);
    QCOMPARE(h.w().currentPage(), qint16(1));
    h.click(h.w().CmdNext);
    QCOMPARE(h.w().currentPage(), qint16(2));
    QCOMPARE(h.tableNames(), names);
    QCOMPARE(checks(page->LstTables), QList<bool>(4, false));
    QVERIFY(page->ChkNoData->isChecked());
    QVERIFY(!page->ChkDropTables->isChecked());
}

void TablesPageTest::selectAllChecksEveryEntry()
{
    if (fixturePath(QStringLiteral("testV2000.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    QVERIFY(reachTables(h, QStringLiteral("testV2000.mdb")));
    TablesPage *page = h.w().tablesPage();
    h.checkTables({"Table3"});
    h.click(page->cmdSelect);
    QCOMPARE(checks(page->LstTables), QList<bool>(4, true));
    h.click(page->cmdSelect);
    QCOMPARE(checks(page->LstTables), QList<bool>(4, true));
    QCOMPARE(page->cmdSelect->text(), QStringLiteral("Select &All"));
}

void TablesPageTest::spaceTogglesTheCurrentEntry()
{
    if (fixturePath(QStringLiteral("testV2000.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    QVERIFY(reachTables(h, QStringLiteral("testV2000.mdb")));
    QListWidget *list = h.w().tablesPage()->LstTables;
    QApplication::setActiveWindow(&h.w());
    list->setFocus();
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(checks(list), (QList<bool>{false, true, false, false}));
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(checks(list), QList<bool>(4, false));
}

void TablesPageTest::aSourceWithoutUserTablesGivesAnEmptyList()
{
    if (fixturePath(QStringLiteral("password.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    QVERIFY(reachTables(h, QStringLiteral("password.mdb"), QStringLiteral("ucanaccess")));
    TablesPage *page = h.w().tablesPage();
    QCOMPARE(page->LstTables->count(), 0);
    h.click(page->cmdSelect);
    QCOMPARE(page->LstTables->count(), 0);
}

QTEST_MAIN(TablesPageTest)
#include "TablesPageTest.moc"
