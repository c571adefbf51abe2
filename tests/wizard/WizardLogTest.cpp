// The log box at the end of a run: its long lines wrap, so a failure's reason
// is read without a sideways scroll bar, and it opens at the first line that
// tells of a failure, or at its end when nothing failed. Failing tables come
// from an in-memory source: the Access fixtures all convert whole.
#include "support/WizardHarness.h"

#include "converter/Converter.h"
#include "memory/MemoryDatabase.h"
#include "wizard/DestinationPage.h"
#include "wizard/TablesPage.h"

#include "connectivity/access/Connection.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include "RequiredInCi.h"

namespace {

// The line of the log at the top of the box, from 0.
int topLine(QPlainTextEdit *box)
{
    return box->cursorForPosition(QPoint(4, 4)).blockNumber();
}

// The line's whole height lies inside the box.
bool lineInView(QPlainTextEdit *box, int line)
{
    QTextCursor cursor(box->document()->findBlockByNumber(line));
    const QRect start = box->cursorRect(cursor);
    cursor.movePosition(QTextCursor::EndOfBlock);
    const QRect end = box->cursorRect(cursor);
    return box->viewport()->rect().contains(start) && box->viewport()->rect().contains(end);
}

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

class WizardLogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aFailuresReasonWrapsInsideTheBox();
    void opensAtItsEndWhenNothingFailed();
    void opensAtTheFirstFailure();

private:
    // A dump-only run of the checked tables of a fixture, through the pages.
    void runDump(WizardHarness &h, const QString &fixture, const QStringList &tables);
    // A dump-only run of every table of an in-memory source: cases no Access
    // file shows. The pages are passed with a real file first.
    void runMemoryDump(WizardHarness &h, const QList<MemoryTable> &tables);

    QTemporaryDir m_dir;
};

void WizardLogTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (fixturePath(QStringLiteral("nwind.mdb")).isEmpty() && RequiredInCi::active())
        QFAIL("the Access fixtures are absent");
}

void WizardLogTest::runDump(WizardHarness &h, const QString &fixture, const QStringList &tables)
{
    h.chooseScenario(1);
    h.leaveSourcePage(fixturePath(fixture));
    h.w().destinationPage()->TxtDestDumpFile->setText(m_dir.filePath(QStringLiteral("log.sql")));
    h.click(h.w().CmdNext);
    QCOMPARE(h.w().currentPage(), qint16(2));
    if (tables.isEmpty())
        h.click(h.w().tablesPage()->cmdSelect);
    else
        h.checkTables(tables);
    h.click(h.w().CmdNext);
    QVERIFY(h.w().CmdFinish->isVisible());
}

void WizardLogTest::runMemoryDump(WizardHarness &h, const QList<MemoryTable> &tables)
{
    auto source = std::make_shared<MemoryDatabase>();
    source->tables = tables;
    MemoryDatabase::publish(QStringLiteral("log-source"), source);
    ConversionWizard &w = h.w();
    h.chooseScenario(1);
    h.leaveSourcePage(fixturePath(QStringLiteral("testV2000.mdb")));
    w.conversion()->SourceDB()->close();
    w.conversion()->SourceDB()->open(QStringLiteral("Provider=Tabvault.Memory;Data Source=log-source"));
    w.destinationPage()->TxtDestDumpFile->setText(m_dir.filePath(QStringLiteral("memory.sql")));
    h.click(w.CmdNext);
    QCOMPARE(w.tablesPage()->LstTables->count(), tables.size());
    h.click(w.tablesPage()->cmdSelect);
    h.click(w.CmdNext);
    QVERIFY(w.CmdFinish->isVisible());
    MemoryDatabase::withdraw(QStringLiteral("log-source"));
}

void WizardLogTest::aFailuresReasonWrapsInsideTheBox()
{
    if (fixturePath(QStringLiteral("testV2000.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    // A reason as long as a provider's can be: wider than the box.
    runMemoryDump(h, {twoRowTable(QStringLiteral("Orders"),
                                  QStringLiteral("The database '/home/someone/Documents/Accounts/2024/"
                                                 "customer-orders-final.mdb' is damaged: the page 4711 that "
                                                 "table 'Orders' points to for its rows is not a data page"))});
    QVERIFY(!QTest::currentTestFailed());
    QPlainTextEdit *box = h.w().TxtMessage;
    const QStringList lines = box->toPlainText().split(QLatin1Char('\n'));
    int failure = -1;
    for (int i = 0; i < lines.size() && failure < 0; ++i)
        if (lines.at(i).contains(QLatin1String("' failed: ")))
            failure = i;
    QVERIFY2(failure >= 0, qPrintable(box->toPlainText()));
    QVERIFY(box->fontMetrics().horizontalAdvance(lines.at(failure)) > box->viewport()->width());

    QCOMPARE(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(box->horizontalScrollBar()->maximum(), 0);
    QVERIFY(box->document()->findBlockByNumber(failure).layout()->lineCount() > 1);
    QVERIFY(lineInView(box, failure));
}

void WizardLogTest::opensAtItsEndWhenNothingFailed()
{
    if (fixturePath(QStringLiteral("nwind.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    runDump(h, QStringLiteral("nwind.mdb"), {});
    QPlainTextEdit *box = h.w().TxtMessage;
    QVERIFY2(!box->toPlainText().contains(QLatin1String("failed")), qPrintable(box->toPlainText()));
    // Nine tables make a log longer than the box; it shows the last lines.
    QVERIFY(box->verticalScrollBar()->maximum() > 0);
    QCOMPARE(box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum());
    QVERIFY(lineInView(box, box->document()->blockCount() - 1));
    QVERIFY(box->toPlainText().endsWith(QLatin1String("s taken)")));
}

void WizardLogTest::opensAtTheFirstFailure()
{
    if (fixturePath(QStringLiteral("testV2000.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    // Twenty tables; the 14th and the 17th cannot be read.
    QList<MemoryTable> tables;
    for (int i = 1; i <= 20; ++i)
        tables.append(twoRowTable(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')),
                                  i == 14 || i == 17 ? QStringLiteral("the table's pages are damaged") : QString()));
    WizardHarness h;
    runMemoryDump(h, tables);
    QVERIFY(!QTest::currentTestFailed());
    QPlainTextEdit *box = h.w().TxtMessage;
    const QStringList lines = box->toPlainText().split(QLatin1Char('\n'));
    const int failure = int(lines.indexOf(QStringLiteral("[14:05:09] Table 'T14' failed: could not read the source "
                                                         "table: the table's pages are damaged")));
    QVERIFY2(failure > 0, qPrintable(box->toPlainText()));
    QVERIFY(box->verticalScrollBar()->maximum() > 0);
    QCOMPARE(topLine(box), failure);
    QVERIFY(lineInView(box, failure));
}

QTEST_MAIN(WizardLogTest)
#include "WizardLogTest.moc"
