// The closing report on the wizard's last page: a table of the checked
// tables with their rows, refusals and status, the ones that did not arrive
// whole first, the verification of a run into the live MariaDB, where the
// dump file went, and the button that saves the log and the report.
#include "support/WizardHarness.h"

#include "converter/Converter.h"
#include "memory/MemoryDatabase.h"
#include "wizard/DestinationPage.h"
#include "wizard/RunReportView.h"
#include "wizard/TablesPage.h"

#include "connectivity/access/Connection.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QTest>
#include "RequiredInCi.h"

namespace {

// One line of the report table: its cells' texts.
QStringList rowOf(QTableWidget *table, int row)
{
    QStringList cells;
    // A cell without an item reads as an empty text, so the list has one entry per column and a
    // row can be compared as a whole.
    for (int column = 0; column < table->columnCount(); ++column)
        cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return cells;
}

// Needs a header item in every column, since each one is used without a check for null.
QStringList headersOf(QTableWidget *table)
{
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column)
        headers << table->horizontalHeaderItem(column)->text();
    return headers;
}

// One integer column ID with the rows 1 and 2. A readError that is not empty marks the table as
// one whose reading fails; left out, the table is whole.
MemoryTable twoRowTable(const QString &name, const QString &readError = QString())
{
    MemoryTable table;
    table.name = name;
    table.columns = {ColumnInfo{QStringLiteral("ID"), Ado::adInteger, 4}};
    table.rows = {{1}, {2}};
    table.readError = readError;
    return table;
}

} // namespace

class WizardReportTest : public QObject
{
    Q_OBJECT

private slots:
    void aReportOfNineTablesIsWholeWithItsTotals();
    void initTestCase();
    void serverRunShowsEveryTableVerified();
    void failedTablesComeFirstAndTheDumpFileIsNamed();
    void saveWritesTheLogAndTheReport();

private:
    QTemporaryDir m_dir;
};

// A missing nwind.mdb is settled here for the whole class: Qt Test runs no test function once
// initTestCase has failed or skipped.
void WizardReportTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (fixturePath(QStringLiteral("nwind.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
}

void WizardReportTest::serverRunShowsEveryTableVerified()
{
    const std::optional<MySqlLogin> login = MySqlLogin::fromEnvironment();
    // Has to come before the login is dereferenced further down: without the server's settings the
    // optional is empty.
    if (!login)
        TABVAULT_QSKIP_UNLESS_CI("no test server (TABVAULT_TEST_MYSQL_*)");
    WizardHarness h;
    ConversionWizard &w = h.w();
    h.chooseScenario(0);
    h.leaveSourcePage(fixturePath(QStringLiteral("nwind.mdb")));
    h.enterMySql(*login, QStringLiteral("tabvault_wizard_report"));
    h.click(w.CmdNext);
    QCOMPARE(w.currentPage(), qint16(2));
    // The box is already checked without a click, and the Verification column expected below
    // depends on it.
    QVERIFY(w.tablesPage()->ChkVerify->isChecked());
    QVERIFY(!w.reportView()->isVisible());
    h.checkTables({QStringLiteral("Shippers"), QStringLiteral("Categories")});
    h.click(w.CmdNext);
    QVERIFY(w.CmdFinish->isVisible());

    RunReportView *view = w.reportView();
    QVERIFY(view->isVisible());
    QVERIFY(w.TxtMessage->isVisible());
    QTableWidget *table = view->TblReport;
    QCOMPARE(headersOf(table), (QStringList{"Table", "Rows", "Written", "Refused", "Not read", "Status", "Verification"}));
    // Two checked tables and the line of totals.
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(rowOf(table, 0), (QStringList{"Shippers", "3", "3", "0", "0", "converted", "verified"}));
    QCOMPARE(rowOf(table, 1), (QStringList{"Categories", "8", "8", "0", "0", "converted", "verified"}));
    // The totals come last.
    QCOMPARE(rowOf(table, 2), (QStringList{"Total (2 tables)", "11", "11", "0", "0", "", ""}));
    // Every line of the report is in view, the totals included.
    w.activateLayouts();
    // visualItemRect gives the cell's place in the viewport's own coordinates, and contains() asks
    // for the whole rectangle, so a line cut off at the edge fails too. The layouts are activated
    // first because stale geometry would be measured otherwise.
    QVERIFY(table->viewport()->rect().contains(table->visualItemRect(table->item(2, 0))));
    // No dump file is written in a run straight to the server, so there is none to name.
    QCOMPARE(view->LblFiles->text(), QString());
    QVERIFY2(h.dialogs.calls.isEmpty(), qPrintable(h.dialogs.transcript().join('\n')));
}

// The wizard gets past its source page with a real Access file. Its source connection is then
// reopened on a database in memory, where one table can be made to fail on demand. The swap comes
// before the table page is reached, so the run works on these three tables.
void WizardReportTest::failedTablesComeFirstAndTheDumpFileIsNamed()
{
    if (fixturePath(QStringLiteral("testV2000.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    auto source = std::make_shared<MemoryDatabase>();
    source->tables = {twoRowTable(QStringLiteral("Good")),
                      twoRowTable(QStringLiteral("Broken"), QStringLiteral("its pages are damaged")),
                      twoRowTable(QStringLiteral("Also Good"))};
    // Published before the connection is opened, because the Data Source in the connection string
    // finds it by this name.
    MemoryDatabase::publish(QStringLiteral("report-source"), source);
    WizardHarness h;
    ConversionWizard &w = h.w();
    h.chooseScenario(1);
    h.leaveSourcePage(fixturePath(QStringLiteral("testV2000.mdb")));
    w.conversion()->SourceDB()->close();
    w.conversion()->SourceDB()->open(QStringLiteral("Provider=Tabvault.Memory;Data Source=report-source"));
    const QString dump = m_dir.filePath(QStringLiteral("report.sql"));
    w.destinationPage()->TxtDestDumpFile->setText(dump);
    h.click(w.CmdNext);
    // Checks all three tables with one press, the one that fails among them.
    h.click(w.tablesPage()->cmdSelect);
    h.click(w.CmdNext);
    QVERIFY(w.CmdFinish->isVisible());
    // The name is given up only after the run, which reads its rows through it.
    MemoryDatabase::withdraw(QStringLiteral("report-source"));

    QTableWidget *table = w.reportView()->TblReport;
    // A script-only run reads nothing back: no verification column.
    QCOMPARE(table->columnCount(), 6);
    // Three tables and the line of totals.
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(rowOf(table, 3).first(), QStringLiteral("Total (3 tables)"));
    // One unknown count makes the sum unknown: Broken has "?", so the total is "?" as well and not
    // the 4 rows of the other two.
    QCOMPARE(rowOf(table, 3).at(1), QStringLiteral("?"));
    // Its rows could not be counted either.
    QCOMPARE(rowOf(table, 0), (QStringList{"Broken", "?", "0", "0", "0", "failed"}));
    // Column 5 is Status. The cell itself says only "failed"; the reason is in its tooltip.
    QVERIFY(table->item(0, 5)->toolTip().contains(QLatin1String("its pages are damaged")));
    // The source order is Good, Broken, Also Good. Only the failed table moves to the front; the
    // other two keep their order between them.
    QCOMPARE(rowOf(table, 1).first(), QStringLiteral("Good"));
    QCOMPARE(rowOf(table, 2).first(), QStringLiteral("Also Good"));
    QCOMPARE(w.reportView()->LblFiles->text(), QStringLiteral("Dump file: %1").arg(dump));
}

// Saves twice after one run: first under a name without an ending, whose file is read back, then
// into a folder that does not exist, which has to end in one warning.
void WizardReportTest::saveWritesTheLogAndTheReport()
{
    if (fixturePath(QStringLiteral("testV2000.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    ConversionWizard &w = h.w();
    h.chooseScenario(1);
    h.leaveSourcePage(fixturePath(QStringLiteral("testV2000.mdb")));
    w.destinationPage()->TxtDestDumpFile->setText(m_dir.filePath(QStringLiteral("saved.sql")));
    h.click(w.CmdNext);
    h.checkTables({QStringLiteral("Table1")});
    h.click(w.CmdNext);
    QVERIFY(w.CmdFinish->isVisible());

    // Named without an ending, the file gets the one of the files offered.
    const QString saved = m_dir.filePath(QStringLiteral("saved-report.txt"));
    // The answer to the next file dialog, so it is set before the button is pressed.
    h.dialogs.fileNames = {m_dir.filePath(QStringLiteral("saved-report"))};
    h.click(w.reportView()->CmdSaveReport);
    QCOMPARE(h.dialogs.texts(QStringLiteral("save")), QStringList{QStringLiteral("Save Log and Report")});
    // The dialog proposes a name beside the dump file.
    QCOMPARE(h.dialogs.calls.last().proposed, m_dir.filePath(QStringLiteral("testV2000 conversion log.txt")));
    // The ending is added to the name before writing, so no second file appears under the bare
    // name.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("saved-report"))));
    QFile file(saved);
    // Opened without the Text flag, which could turn CR LF into LF on reading and hide the line
    // ends checked below.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.startsWith(QLatin1String("[14:05:09] Start conversion ....\r\n")), qPrintable(text));
    // The log comes first and whole, up to its closing line; a blank line parts it from the
    // report.
    QVERIFY2(text.contains(QLatin1String(" s taken)\r\n\r\nClosing report\r\n")), qPrintable(text));
    // Each " +" allows any padding between the columns: 2 rows, 2 written, 0 refused, 0 not read.
    // The figure with two decimals differs from run to run, so only its form is checked.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\r\nTable1 +2 +2 +0 +0 +\\d+\\.\\d\\d  converted\r\n"))),
             qPrintable(text));

    // A file that cannot be written is said so, and nothing else changes.
    h.dialogs.fileNames = {m_dir.filePath(QStringLiteral("no such folder/report.txt"))};
    h.click(w.reportView()->CmdSaveReport);
    // The list covers the whole test, so a size of one also shows that the first save gave no
    // warning.
    QCOMPARE(h.dialogs.texts(QStringLiteral("warning")).size(), 1);
    QVERIFY(h.dialogs.texts(QStringLiteral("warning")).first().startsWith(QLatin1String("Could not save the log and the report to '")));
}

// nwind.mdb's nine tables and their totals are all in view at the end, with
// the log above them and Save below, and the page does not scroll.
void WizardReportTest::aReportOfNineTablesIsWholeWithItsTotals()
{
    if (fixturePath(QStringLiteral("nwind.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    ConversionWizard &w = h.w();
    h.chooseScenario(1);
    h.leaveSourcePage(fixturePath(QStringLiteral("nwind.mdb")));
    w.destinationPage()->TxtDestDumpFile->setText(m_dir.filePath(QStringLiteral("nine.sql")));
    h.click(w.CmdNext);
    h.click(w.tablesPage()->cmdSelect);
    h.click(w.CmdNext);
    QVERIFY(w.CmdFinish->isVisible());
    // Both steps settle the geometry after the pages have changed; sizes read earlier could still
    // be those of the page before.
    w.activateLayouts();
    QApplication::processEvents();
    QTableWidget *table = w.reportView()->TblReport;
    // Nine tables and the line of totals.
    QCOMPARE(table->rowCount(), 10);
    QCOMPARE(rowOf(table, 9).first(), QStringLiteral("Total (9 tables)"));
    for (int row = 0; row < table->rowCount(); ++row)
        QVERIFY2(table->viewport()->rect().contains(table->visualItemRect(table->item(row, 0))),
                 qPrintable(table->item(row, 0)->text()));
    auto *scroll = w.findChild<QScrollArea *>(QStringLiteral("pageScroll"));
    QVERIFY(scroll);
    // A scroll bar with the maximum 0 has nowhere to go: the page's content fits its viewport.
    QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
    QPushButton *save = w.reportView()->CmdSaveReport;
    // The button's rectangle is moved into the viewport's coordinates first, since its own
    // position is relative to its parent.
    QVERIFY(scroll->viewport()->rect().contains(QRect(save->mapTo(scroll->viewport(), QPoint(0, 0)), save->size())));
    // The report must not squeeze the log away: at least three lines of text stay readable above
    // it.
    QVERIFY(w.TxtMessage->height() >= 3 * w.TxtMessage->fontMetrics().lineSpacing());
}

// The class is declared in a .cpp file, so its generated moc code has to be included here for the
// Q_OBJECT parts to link.
QTEST_MAIN(WizardReportTest)
#include "WizardReportTest.moc"
