// Whole runs of the wizard, pressed through as a user would: a dump file from
// a real Access file, runs into the live MariaDB server, the progress page,
// Cancel and closing the window from inside a run, Finish, and the log box.
#include "support/WizardHarness.h"

#include "converter/Converter.h"
#include "wizard/DestinationPage.h"
#include "wizard/ProgressPage.h"
#include "wizard/RunReportView.h"
#include "wizard/SourcePage.h"
#include "wizard/TablesPage.h"

#include <QCheckBox>
#include <QTableWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include "RequiredInCi.h"
#include <unistd.h>

namespace {

// Cancel and the window's close box ask the same question, and the tests compare its whole text.
const QString exitQuestion = QStringLiteral("Are you sure you want to exit the wizard?");

// Splits a script into its lines at CR LF. A lone LF does not split, so a statement holding one
// stays one entry. A file that cannot be opened gives a single line naming the path, which then
// shows up in the failed comparison instead of passing for an empty script.
QStringList dumpLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<cannot read %1>").arg(path)};
    const QString text = QString::fromUtf8(file.readAll());
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // Text ending in CR LF leaves an empty piece after the last split: "a;\r\nb;\r\n" gives "a;",
    // "b;" and "". It is dropped so that the list's size is the number of lines. An empty file
    // gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Counts statements by how they begin, without regard to case. A row is written as one Insert
// line, so the count of "Insert into" is the count of rows in the script.
int countStarting(const QStringList &lines, const QString &start)
{
    int n = 0;
    for (const QString &line : lines)
        if (line.startsWith(start, Qt::CaseInsensitive))
            ++n;
    return n;
}

// The log box's text of a run: CR LF shown as line breaks.
QString logText(const QStringList &lines)
{
    // toPlainText() parts its lines with a single LF, so the expected text is joined the same way.
    return lines.join(QLatin1Char('\n'));
}

// The state the wizard is in after a run that was not refused, cancelled or not. QVERIFY leaves
// only the function it stands in: a failure here marks the test as failed, but the caller goes on
// with its next line.
void verifyEndState(ConversionWizard &w)
{
    QVERIFY(!w.CmdBack->isEnabled());
    QVERIFY(!w.CmdNext->isVisible());
    QVERIFY(w.CmdFinish->isVisible());
    QVERIFY(w.CmdFinish->isEnabled());
    QVERIFY(!w.CmdCancel->isEnabled());
    QVERIFY(!w.CmdHelp->isEnabled());
    QVERIFY(w.TxtMessage->isVisible());
    // The log takes the place of the pages, so not one of them may still show.
    for (QWidget *page : w.fra_progress)
        QVERIFY(!page->isVisible());
    // With the exit already confirmed, Finish closes the window without the exit question.
    QVERIFY(isTrue(w.isExitConfirmed()));
    QVERIFY(isTrue(w.isRunStarted()));
}

} // namespace

// The tests write to one dump path, m_dump, and reachTables clears it before each use. A test that
// does not go through reachTables has to clear the path itself or use another. What is to happen
// during a run is hooked in before startRun, as the click on Next comes back only when the run is
// over.
class WizardRunTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dumpFileRunOfARealFile();
    void aCheckedTableBringsItsContentTables();
    void finishClosesWithoutAQuestion();
    void nothingCheckedEmptiesTheDumpFileAndLogsFourLines();
    void aHardLinkToTheSourceIsNeverTheDumpFile();
    void anEmptyTableListRunsNothing();
    void buttonsDuringTheRun();
    void progressBarFollowsALargeTable();
    void cancelDuringTheRun_data();
    void cancelDuringTheRun();
    void closingDuringTheRun_data();
    void closingDuringTheRun();
    void copyOnlyStructureWritesNoRows();
    void sqliteRunNeedsOnlyTheFile();
    void keepTheNamesCaseNamesTheTablesAsAccess();
    void serverRun_data();
    void serverRun();
    void cancelWhileTheDatabaseIsCreated();

private:
    // Through the pages to the table selection page of a fixture, dump file in dir.
    void reachTables(WizardHarness &h, const QString &fixture, int scenario);
    // Next on the table page starts the run. The click returns after the run has ended, so callers
    // can check the end state on the following line.
    void startRun(WizardHarness &h) { h.click(h.w().CmdNext); }

    QTemporaryDir m_dir;
    QString m_dump;
};

void WizardRunTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Only the path is set; no file is made here, so a dump file found after a run comes from that
    // run.
    m_dump = m_dir.filePath(QStringLiteral("out.sql"));
}

// Scenario 0 goes to the server, 1 to a dump file and 2 to both. The dump path is filled in for
// all three, which lets serverRun show that scenario 0 leaves it alone. A failed check returns
// from this function only, not from the test that called it.
void WizardRunTest::reachTables(WizardHarness &h, const QString &fixture, int scenario)
{
    QFile::remove(m_dump);
    // Either file left over from another test would mislead the checks on which of the two names a
    // run has written.
    QFile::remove(m_dump + QStringLiteral(".partial"));
    h.chooseScenario(scenario);
    h.leaveSourcePage(fixturePath(fixture));
    QCOMPARE(h.w().currentPage(), qint16(1));
    h.w().destinationPage()->TxtDestDumpFile->setText(m_dump);
    if (scenario != 1) {
        // Tests with a server scenario check the login before they come here, so an empty one
        // fails at this point instead of skipping.
        const std::optional<MySqlLogin> login = MySqlLogin::fromEnvironment();
        QVERIFY(login);
        h.enterMySql(*login, QStringLiteral("tabvault_wizard_run"));
    }
    h.click(h.w().CmdNext);
    QCOMPARE(h.w().currentPage(), qint16(2));
    // The dialogs start out empty for the run. Tests that compare the whole list of questions or
    // expect no dialog at all depend on it.
    QVERIFY2(h.dialogs.calls.isEmpty(), qPrintable(h.dialogs.transcript().join('\n')));
}

void WizardRunTest::dumpFileRunOfARealFile()
{
    if (fixturePath(QStringLiteral("testV2000.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    reachTables(h, QStringLiteral("testV2000.mdb"), 1);
    h.checkTables({"Table1", "Table3"});
    // The progress page is kept up to date while the run goes on.
    int shownInRun = 0;
    // A slot may take fewer arguments than its signal, so the line and the bar's value are left
    // out. Updates outside the run do not count.
    QObject::connect(h.w().progressPage(), &ProgressPage::progressShown, &h.w(), [&] {
        if (h.w().runActive())
            ++shownInRun;
    });
    startRun(h);

    verifyEndState(h.w());
    QVERIFY(shownInRun > 0);
    // The page is hidden by now, but its label keeps the name of the last table worked on.
    QCOMPARE(h.w().progressPage()->LblProgressStatus->text(), QStringLiteral("Processing table 'Table3'"));
    QVERIFY2(h.dialogs.calls.isEmpty(), qPrintable(h.dialogs.transcript().join('\n')));

    // The log is compared as a whole, which holds only while the harness gives every run the same
    // clock time and the same duration. Blank lines count too: one after each table and another
    // before the time taken.
    QCOMPARE(h.w().TxtMessage->toPlainText(),
             logText({"[14:05:09] Start conversion ....", "",
                      "[14:05:09] Start processing table 'Table1' ",
                      "[14:05:09] Table 'Table1' was successed converted", "",
                      "[14:05:09] Start processing table 'Table3' ",
                      "[14:05:09] Table 'Table3' was successed converted", "", "",
                      "(3.27 s taken)"}));

    // Every line a statement ending in CR LF; Table1's two rows (mdb-export
    // shows them as abcdefg and a), Table3 without rows; nothing of the others.
    QFile raw(m_dump);
    // Read as raw bytes, without the Text flag, because the line ends themselves are checked.
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    QVERIFY(bytes.endsWith("\r\n"));
    // Each CR LF contains one LF, so equal counts mean that no LF stands alone.
    QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));
    const QStringList lines = dumpLines(m_dump);
    // The script sets up its client's session first, then come the tables.
    qsizetype settings = 0;
    while (settings < lines.size() && lines.at(settings).startsWith(QLatin1String("SET ")))
        ++settings;
    // Two SET lines and no more: the loop stops at the first line that is something else, which
    // has to be the first table's Drop.
    QCOMPARE(settings, qsizetype(2));
    QVERIFY(lines.at(settings).startsWith(QLatin1String("Drop table if exists"), Qt::CaseInsensitive));
    QCOMPARE(countStarting(lines, QStringLiteral("Drop table")), 2);
    QCOMPARE(countStarting(lines, QStringLiteral("Create table")), 2);
    // Both rows are Table1's. Table3 gets its Drop and Create lines but has no rows to insert.
    QCOMPARE(countStarting(lines, QStringLiteral("Insert into")), 2);
    QCOMPARE(lines.filter(QStringLiteral("'abcdefg'")).size(), 1);
    // filter() looks for the text anywhere in a line, so the unchecked tables may not even be
    // mentioned.
    QCOMPARE(lines.filter(QStringLiteral("table2"), Qt::CaseInsensitive).size(), 0);
    QCOMPARE(lines.filter(QStringLiteral("table4"), Qt::CaseInsensitive).size(), 0);
    // With a dump file alone no database is named: no line creates or selects one.
    for (const QString &line : lines)
        QVERIFY2(!line.contains(QLatin1String("database"), Qt::CaseInsensitive), qPrintable(line));
}

// Only Table1 is checked. The tables that hold its multi-value, attachment and version history
// content are converted with it, each with its own line in the log.
void WizardRunTest::aCheckedTableBringsItsContentTables()
{
    if (fixturePath(QStringLiteral("kinds/complexDataTestV2010.accdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    reachTables(h, QStringLiteral("kinds/complexDataTestV2010.accdb"), 1);
    h.checkTables({"Table1"});
    startRun(h);
    verifyEndState(h.w());
    const QString log = h.w().TxtMessage->toPlainText();
    for (const char *table : {"Table1", "Table1_multi-value-data", "Table1_attach-data",
                              "Table1_VersionHistory_F5F8918F-0A3F-4DA9-AE71-184EE5012880"})
        QVERIFY2(log.contains(QStringLiteral("Table '%1' was successed converted").arg(QLatin1String(table))),
                 qPrintable(log));
    // Table1 and its three content tables, and no other table of the file.
    QCOMPARE(countStarting(dumpLines(m_dump), QStringLiteral("Create table")), 4);
}

void WizardRunTest::finishClosesWithoutAQuestion()
{
    if (fixturePath(QStringLiteral("testV2000.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    reachTables(h, QStringLiteral("testV2000.mdb"), 1);
    // Nothing is checked: the run may be empty, as only the way out of the end state matters here.
    startRun(h);
    verifyEndState(h.w());
    h.click(h.w().CmdFinish);
    QVERIFY(!h.w().isVisible());
    // Closing the window also lets go of the converter.
    QVERIFY(!h.w().conversion());
    QVERIFY(h.dialogs.texts("question").isEmpty());
}

// A list with tables of which none is checked still makes a run: the dump file is opened and its
// old content replaced. Compare anEmptyTableListRunsNothing, where no file appears at all.
void WizardRunTest::nothingCheckedEmptiesTheDumpFileAndLogsFourLines()
{
    if (fixturePath(QStringLiteral("testV2000.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    reachTables(h, QStringLiteral("testV2000.mdb"), 1);
    {
        // Written after reachTables, which removes the file. The block closes it, and so flushes
        // the text to disk, before the run opens the same path.
        QFile old(m_dump);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("left over from before\r\n");
    }
    startRun(h);
    verifyEndState(h.w());
    QVERIFY(QFile::exists(m_dump));
    // Only the session settings every script starts with.
    const QStringList lines = dumpLines(m_dump);
    // The two session settings are all there is, so the old line has gone as well.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^SET [A-Za-z_ ]+.*;$"))).size(), 2);
    QCOMPARE(h.w().TxtMessage->toPlainText(),
             logText({"[14:05:09] Start conversion ....", "", "", "(3.27 s taken)"}));
}

// When the list itself is empty, Next still leads to the end state, but no dump file is made, the
// log stays empty and no dialog appears. The source page needs a second entry for this file, so
// the way there does not go through reachTables and the old dump file is removed here.
void WizardRunTest::anEmptyTableListRunsNothing()
{
    const QString file = fixturePath(QStringLiteral("password.mdb"));
    if (file.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    QFile::remove(m_dump);
    h.chooseScenario(1);
    h.leaveSourcePage(file, QStringLiteral("ucanaccess"));
    h.w().destinationPage()->TxtDestDumpFile->setText(m_dump);
    h.click(h.w().CmdNext);
    // The whole test rests on this: an empty list, not one with nothing checked.
    QCOMPARE(h.w().tablesPage()->LstTables->count(), 0);
    startRun(h);
    verifyEndState(h.w());
    QVERIFY(!QFile::exists(m_dump));
    QVERIFY(h.w().TxtMessage->toPlainText().isEmpty());
    QVERIFY(h.dialogs.calls.isEmpty());
}

// The wizard can only be looked at in the middle of a run from inside that run, so the checks sit
// in a slot on the progress signal. A failed check leaves the slot and not the test, but is still
// recorded as a failure.
void WizardRunTest::buttonsDuringTheRun()
{
    if (fixturePath(QStringLiteral("testV2000.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    reachTables(h, QStringLiteral("testV2000.mdb"), 1);
    h.checkTables({"Table1"});
    bool seen = false;
    // Looked at when the table's first progress is shown.
    QObject::connect(h.w().progressPage(), &ProgressPage::progressShown, &h.w(), [&] {
        // One look is enough. Updates outside the run are passed over, since the buttons are in
        // another state then.
        if (!h.w().runActive() || seen)
            return;
        // Set before the checks, so that a failing one is not repeated at every later update.
        seen = true;
        ConversionWizard &w = h.w();
        QVERIFY(w.fra_progress[3]->isVisible());
        QVERIFY(!w.fra_progress[2]->isVisible());
        QVERIFY(!w.TxtMessage->isVisible());
        QVERIFY(!w.CmdBack->isEnabled());
        QVERIFY(!w.CmdNext->isEnabled());
        QVERIFY(w.CmdNext->isVisible());
        QVERIFY(!w.CmdFinish->isVisible());
        QVERIFY(w.CmdCancel->isEnabled());
        QVERIFY(w.CmdHelp->isEnabled());
        QVERIFY(isTrue(w.isRunStarted()));
        QCOMPARE(w.progressPage()->Label4->text(),
                 QStringLiteral("Varnok Database conversion is in progress. Please wait until wizard completes "
                                "converting your MS access database into MSSQL data source."));
        QCOMPARE(w.progressPage()->LblProgressStatus->text(), QStringLiteral("Processing table 'Table1'"));
        // Next is disabled: a press does nothing.
        WizardHarness::click(w.CmdNext);
        // Page 3 is the progress page: the press has neither moved on nor started anything.
        QCOMPARE(w.currentPage(), qint16(3));
    });
    startRun(h);
    // Without this the test would pass unnoticed if the signal did not come during the run.
    QVERIFY(seen);
    verifyEndState(h.w());
}

// One table with 2155 rows is large enough for the bar to be seen moving, not only at its end.
void WizardRunTest::progressBarFollowsALargeTable()
{
    if (fixturePath(QStringLiteral("nwind.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    reachTables(h, QStringLiteral("nwind.mdb"), 1);
    h.checkTables({"Order Details"});
    QList<int> values;
    QObject::connect(h.w().progressPage(), &ProgressPage::progressShown, &h.w(), [&](const QString &, int value) {
        // Repeated values are dropped as they arrive, so the list holds the bar's changes only.
        if (h.w().runActive() && (values.isEmpty() || values.last() != value))
            values.append(value);
    });
    startRun(h);
    // From the start of the table to its end, a few times a second.
    QVERIFY2(values.size() >= 2, qPrintable(QString::number(values.size())));
    // Equal neighbours were left out above, so a value that is not greater than the one before
    // means the bar went back.
    for (int i = 1; i < values.size(); ++i)
        QVERIFY(values.at(i) > values.at(i - 1));
    QCOMPARE(values.last(), 100);
    QCOMPARE(countStarting(dumpLines(m_dump), QStringLiteral("Insert into")), 2155);
}

// The column is the answer given to the exit question: true confirms the exit, false lets the run
// go on.
void WizardRunTest::cancelDuringTheRun_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("No: the run goes on") << false;
    QTest::newRow("Yes: the run stops after the table") << true;
}

// The gate holds the work at a known row, and whileBusy, called while the run is on, presses
// Cancel once it is held there. This way the press falls within Order Details on a fast machine as
// well as on a slow one. Orders, the second table, shows whether the run went on afterwards.
void WizardRunTest::cancelDuringTheRun()
{
    QFETCH(bool, answer);
    if (fixturePath(QStringLiteral("nwind.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    reachTables(h, QStringLiteral("nwind.mdb"), 1);
    h.checkTables({"Order Details", "Orders"});
    bool pressed = false;
    // Cancel pressed at about the 300th row of Order Details, the work held there meanwhile.
    h.gate.holdAt(300);
    WizardHarness::whileBusy = [&] {
        // The hook is called again and again during the run. It acts once, and not before the work
        // is held at its row.
        if (pressed || !h.gate.held())
            return;
        pressed = true;
        // Put in place before the press, because the question is asked and answered within the
        // click.
        h.dialogs.answers = {answer};
        // While the question is open the run goes on, and so does its display
        // (looked at when answered No: the run's end is then no matter).
        if (!answer)
            h.dialogs.whileAsking = [&](const QString &) {
                const QString line = h.w().progressPage()->LblProgressDetail->text();
                // The work was held when the question opened, so it has to be let go here, or the
                // line could not change. The wait then ends when the line differs or when the run
                // is already over.
                h.gate.release();
                QTRY_VERIFY(h.w().progressPage()->LblProgressDetail->text() != line || !h.w().busy());
            };
        WizardHarness::click(h.w().CmdCancel);
        // The hook belongs to this one question; left in place it would run again with a later
        // one.
        h.dialogs.whileAsking = nullptr;
        // For Yes the work goes on only now, with the cancel already known, so it stops soon after
        // the held row. For No the gate was released while the question was open.
        h.gate.release();
        // Whatever the answer, Cancel does not close the window during a run.
        QVERIFY(h.w().isVisible());
    };
    startRun(h);
    QVERIFY(pressed);
    QCOMPARE(h.dialogs.texts("question"), QStringList{exitQuestion});
    verifyEndState(h.w());

    // A cancelled script stays under a name that says it is partial.
    const QString partial = m_dump + QStringLiteral(".partial");
    // After Yes the real name does not exist, so a cut-off script cannot pass for a whole one.
    // After No it does.
    QCOMPARE(QFile::exists(m_dump), !answer);
    const QStringList lines = dumpLines(answer ? partial : m_dump);
    const int inserts = countStarting(lines, QStringLiteral("Insert into"));
    const QString log = h.w().TxtMessage->toPlainText();
    if (answer) {
        // Some rows were written before the hold, but not all 2155. The exact number is left open,
        // as the run may go a little past the held row.
        QVERIFY2(inserts > 0 && inserts < 2155, qPrintable(QString::number(inserts)));
        // The run stopped before Orders, so not even its structure is in the script.
        QCOMPARE(lines.filter(QStringLiteral("Create table orders("), Qt::CaseInsensitive).size(), 0);
        // The row count comes from counting the script's Insert lines, so the log has to agree
        // with the file. The first arg() fills both places of %1; the paths then go in together,
        // so that a percent sign in one of them is not taken for another place to fill.
        QVERIFY2(log.endsWith(QStringLiteral("[14:05:09] Start processing table 'Order Details' \n"
                                             "[14:05:09] Table 'Order Details' is incomplete: cancelled after %1 "
                                             "rows; %1 rows reached the dump file\n\n"
                                             "[14:05:09] Canceled by user .....\n"
                                             "[14:05:09] Table 'Orders' was not converted: the run was cancelled "
                                             "before it\n"
                                             "[14:05:09] The dump file '%2' was not written whole; what was written "
                                             "is in '%3'\n\n(3.27 s taken)")
                                      .arg(inserts)
                                      .arg(m_dump, partial)),
                 qPrintable(log));
        QVERIFY(!log.contains(QLatin1String("successed")));
        QVERIFY(isTrue(h.w().conversion()->EndProgress));
    } else {
        // Both tables are whole: 2155 rows of Order Details and 830 of Orders, 2985 lines in all.
        QCOMPARE(inserts, 2155 + 830);
        QVERIFY(log.contains(QLatin1String("[14:05:09] Table 'Order Details' was successed converted")));
        QVERIFY(log.contains(QLatin1String("[14:05:09] Table 'Orders' was successed converted")));
        QVERIFY(!log.contains(QLatin1String("Canceled")));
    }
    // After the run Finish closes without asking again.
    h.click(h.w().CmdFinish);
    QVERIFY(!h.w().isVisible());
    // Still the one question asked during the run.
    QCOMPARE(h.dialogs.texts("question").size(), 1);
}

// Takes over the rows of the Cancel test. Their names fit here too, as a confirmed close stops the
// run the same way.
void WizardRunTest::closingDuringTheRun_data()
{
    cancelDuringTheRun_data();
}

// close() is refused during the run even when the exit is confirmed. The run first has to stop,
// log the cancel and close its file; only then does the window go. Answered No, it all goes on to
// a normal end.
void WizardRunTest::closingDuringTheRun()
{
    QFETCH(bool, answer);
    if (fixturePath(QStringLiteral("nwind.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    reachTables(h, QStringLiteral("nwind.mdb"), 1);
    h.checkTables({"Order Details", "Orders"});
    bool closed = false;
    // The work is held at about the 300th row of Order Details, so the window is closed in the
    // middle of a table.
    h.gate.holdAt(300);
    WizardHarness::whileBusy = [&] {
        if (closed || !h.gate.held())
            return;
        closed = true;
        h.dialogs.answers = {answer};
        // The close box: the window must not go while the run holds the converter.
        QVERIFY(!h.w().close());
        // The run still works with the converter, so it has to be there after the refused close.
        QVERIFY(h.w().conversion());
        // Released after the answer, so that after Yes no further table is begun.
        h.gate.release();
    };
    startRun(h);
    QVERIFY(closed);
    QCOMPARE(h.dialogs.texts("question"), QStringList{exitQuestion});
    // The harness still owns the wizard after it has closed, so its log can be read even though
    // the window is gone.
    const QString log = h.w().TxtMessage->toPlainText();
    const int inserts = countStarting(dumpLines(answer ? m_dump + QStringLiteral(".partial") : m_dump),
                                      QStringLiteral("Insert into"));
    if (answer) {
        // The run stopped like a Cancel, logged it, closed its file, and the window went.
        QVERIFY(!h.w().isVisible());
        QVERIFY(!h.w().conversion());
        QVERIFY(log.contains(QLatin1String("Canceled by user .....")));
        // Stopped within Order Details: some rows, but fewer than its 2155.
        QVERIFY(inserts > 0 && inserts < 2155);
    } else {
        QVERIFY(h.w().isVisible());
        verifyEndState(h.w());
        // Nothing was lost by the refused close: 2155 and 830 rows are in the script.
        QCOMPARE(inserts, 2155 + 830);
        QVERIFY(!log.contains(QLatin1String("Canceled")));
    }
}

// Three settings at once: structure only, no Drop lines, and all tables selected.
void WizardRunTest::copyOnlyStructureWritesNoRows()
{
    if (fixturePath(QStringLiteral("testV2000.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    reachTables(h, QStringLiteral("testV2000.mdb"), 1);
    h.click(h.w().tablesPage()->ChkNoData);
    // This click switches the Drop lines off. They are on by default, as dumpFileRunOfARealFile
    // finds one for each table.
    h.click(h.w().tablesPage()->ChkDropTables);
    h.click(h.w().tablesPage()->cmdSelect);
    startRun(h);
    const QStringList lines = dumpLines(m_dump);
    // All four tables of the file get their structure, including those that have rows.
    QCOMPARE(countStarting(lines, QStringLiteral("Create table")), 4);
    QCOMPARE(countStarting(lines, QStringLiteral("Insert into")), 0);
    QCOMPARE(countStarting(lines, QStringLiteral("Drop table")), 0);
}

void WizardRunTest::keepTheNamesCaseNamesTheTablesAsAccess()
{
    if (fixturePath(QStringLiteral("nwind.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    reachTables(h, QStringLiteral("nwind.mdb"), 1);
    h.checkTables({"Order Details"});
    h.click(h.w().tablesPage()->ChkKeepCase);
    startRun(h);
    // Compared with case: the point is the case the names keep.
    const QStringList lines = dumpLines(m_dump);
    // The name keeps its capitals and its space, and stands in brackets because of the space.
    QCOMPARE(lines.filter(QStringLiteral("Create table [Order Details]( OrderID int NOT NULL "), Qt::CaseSensitive).size(), 1);
    // Each of the 2155 rows uses the name as Access has it, not only the Create line.
    QCOMPARE(lines.filter(QStringLiteral("Insert into [Order Details] "), Qt::CaseSensitive).size(), 2155);
    // No line falls back to the name in lower case.
    QCOMPARE(lines.filter(QStringLiteral("order details"), Qt::CaseSensitive).size(), 0);
}

void WizardRunTest::sqliteRunNeedsOnlyTheFile()
{
    if (fixturePath(QStringLiteral("nwind.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    h.chooseScenario(0);
    h.leaveSourcePage(fixturePath(QStringLiteral("nwind.mdb")));
    QCOMPARE(h.w().currentPage(), qint16(1));
    DestinationPage *page = h.w().destinationPage();
    // The entry is found by the kind stored with it, not by its position, so reordering the list
    // does not break the test. The check below shows that the choice reaches the converter.
    page->CboServerType->setCurrentIndex(page->CboServerType->findData(int(DestinationKind::Sqlite)));
    QCOMPARE(h.w().conversion()->destinationKind(), DestinationKind::Sqlite);
    // Only the file: no host, port, login or database.
    for (int i = 0; i < 5; ++i)
        QVERIFY(!page->TxtMySQLInfo[i]->isVisible());
    QVERIFY(page->TxtSqliteFile->isVisible());
    // The buddy gives the label's keyboard shortcut a field to lead to.
    QCOMPARE(page->LblSqliteFile->buddy(), page->TxtSqliteFile);
    QVERIFY(page->LblConnectionFrame->text().contains(QLatin1String("SQLite")));
    const QString file = m_dir.filePath(QStringLiteral("wizard.db"));
    page->TxtSqliteFile->setText(file);
    h.click(h.w().CmdNext);
    QCOMPARE(h.w().currentPage(), qint16(2));
    QVERIFY2(h.dialogs.calls.isEmpty(), qPrintable(h.dialogs.transcript().join('\n')));
    h.checkTables({"Customers", "Shippers"});
    startRun(h);
    verifyEndState(h.w());
    QVERIFY2(h.dialogs.calls.isEmpty(), qPrintable(h.dialogs.transcript().join('\n')));
    QVERIFY(h.w().TxtMessage->toPlainText().contains(QStringLiteral("Table 'Shippers' was successed converted")));
    QVERIFY(!h.w().TxtMessage->toPlainText().contains(QStringLiteral("failed")));

    {
        // A connection of the test's own, apart from the wizard's. It lives in a block because Qt
        // wants every QSqlDatabase and QSqlQuery on a connection gone before removeDatabase() is
        // called for its name.
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sqlite-check"));
        check.setDatabaseName(file);
        QVERIFY(check.open());
        for (const auto &[table, rows] : QList<std::pair<QString, int>>{{"customers", 91}, {"shippers", 3}}) {
            QSqlQuery query(check);
            QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)));
            QVERIFY(query.next());
            // Counting the rows in the file itself shows that the data arrived, not only that the
            // log says so.
            QCOMPARE(query.value(0).toInt(), rows);
        }
    }
    // Outside the block, where the handle and the queries are already destroyed.
    QSqlDatabase::removeDatabase(QStringLiteral("sqlite-check"));
}

// Scenario 0 writes to the server alone, 2 to the server and the dump file in one run.
void WizardRunTest::serverRun_data()
{
    QTest::addColumn<int>("scenario");
    QTest::newRow("directly to the server") << 0;
    QTest::newRow("server and dump file") << 2;
}

// Converts three tables into the live server and compares the whole log, then counts rows over a
// second connection. The design is switched off, so what is expected is three tables with their
// data and nothing added to them.
void WizardRunTest::serverRun()
{
    QFETCH(int, scenario);
    const std::optional<MySqlLogin> login = MySqlLogin::fromEnvironment();
    if (!login)
        TABVAULT_QSKIP_UNLESS_CI("no test MariaDB server (TABVAULT_TEST_MYSQL_HOST unset)");
    if (fixturePath(QStringLiteral("nwind.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    {
        QSqlDatabase admin = login->connect(QStringLiteral("admin"));
        QVERIFY2(admin.isOpen(), "cannot reach the test server");
        // Starts without the database. Tables left by an earlier run would spoil the count of
        // exactly three at the end.
        QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS tabvault_wizard_run"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));

    WizardHarness h;
    reachTables(h, QStringLiteral("nwind.mdb"), scenario);
    h.checkTables({"Customers", "Shippers", "Order Details"});
    // The log of the tables alone: with the design, the relationships to
    // the tables left out would be named after the tables.
    h.click(h.w().tablesPage()->ChkDesign);
    startRun(h);
    verifyEndState(h.w());
    QVERIFY2(h.dialogs.calls.isEmpty(), qPrintable(h.dialogs.transcript().join('\n')));

    // List order of the catalogue decides the order of the log lines.
    QStringList expected = {"[14:05:09] Start conversion ....", "",
                            "[14:05:09] Create database if not exists 'tabvault_wizard_run'", ""};
    // The log follows the order of the wizard's list, not the order in which the tables were
    // checked, so the expected lines are built by going through that list.
    for (const QString &name : h.tableNames()) {
        if (!QStringList{"Customers", "Shippers", "Order Details"}.contains(name))
            continue;
        expected << QStringLiteral("[14:05:09] Start processing table '%1' ").arg(name)
                 << QStringLiteral("[14:05:09] Table '%1' was successed converted").arg(name) << "";
    }
    // Without the design the saved queries are named, not converted.
    expected << "[14:05:09] Saved queries not converted (design off): 'Alphabetical List of Products', 'Catalog', "
                "'Category Sales for 1995', 'Current Product List', 'Customers and Suppliers by City', 'Employee Sales "
                "by Country', 'Invoices', 'Invoices Filter', 'Order Details Extended', 'Order Subtotals', 'Product Sales "
                "for 1995', 'Products by Category', 'Quarterly Orders', 'Quarterly Orders by Product', 'Sales by Year', "
                "'Sales Totals by Amount', 'Summary of Sales by Year', 'Ten Most Expensive Products', 'Orders Qry', "
                "'Products Above Average Price', 'Sales by Category', 'Summary of Sales by Quarter'"
             << "";
    expected << "" << "(3.27 s taken)";
    QCOMPARE(h.w().TxtMessage->toPlainText(), logText(expected));

    {
        QSqlDatabase check = login->connect(QStringLiteral("check"));
        QVERIFY(check.isOpen());
        const QList<std::pair<QString, int>> counts = {{"Customers", 91}, {"Shippers", 3}, {"Order Details", 2155}};
        for (const auto &[table, rows] : counts) {
            QSqlQuery query(check);
            QSqlQuery names(check);
            // The server may store table names in another case, depending on its settings. The
            // stored name is looked up without regard to case and then used as it is in the count,
            // where the case can matter.
            QVERIFY(names.exec(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                              "WHERE table_schema = 'tabvault_wizard_run' AND LOWER(table_name) = LOWER('%1')")
                                       .arg(table)));
            QVERIFY2(names.next(), qPrintable(table));
            QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM tabvault_wizard_run.`%1`").arg(names.value(0).toString())));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toInt(), rows);
        }
        QSqlQuery others(check);
        QVERIFY(others.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables "
                                           "WHERE table_schema = 'tabvault_wizard_run'")));
        QVERIFY(others.next());
        // The three checked tables and no others: neither unchecked tables nor saved queries have
        // been created.
        QCOMPARE(others.value(0).toInt(), 3);
        // "Convert the design" unchecked: no counter, no foreign key.
        QSqlQuery design(check);
        // The design is off, so a counter column of the source must arrive as a plain number
        // column.
        QVERIFY(design.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.columns "
                                           "WHERE table_schema = 'tabvault_wizard_run' AND extra LIKE '%auto_increment%'")));
        QVERIFY(design.next());
        QCOMPARE(design.value(0).toInt(), 0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));

    // The dump file gets every row as well, 91 + 3 + 2155 = 2249 lines. In a run to the server
    // alone the path was filled in but must stay unused.
    if (scenario == 2)
        QCOMPARE(countStarting(dumpLines(m_dump), QStringLiteral("Insert into")), 91 + 3 + 2155);
    else
        QVERIFY(!QFile::exists(m_dump));
}

// Cancels before the first table has begun. The run still gives that table its structure and logs
// it as incomplete with 0 rows, and names the second table as not converted.
void WizardRunTest::cancelWhileTheDatabaseIsCreated()
{
    const std::optional<MySqlLogin> login = MySqlLogin::fromEnvironment();
    if (!login)
        TABVAULT_QSKIP_UNLESS_CI("no test MariaDB server (TABVAULT_TEST_MYSQL_HOST unset)");
    if (fixturePath(QStringLiteral("nwind.mdb")).isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    reachTables(h, QStringLiteral("nwind.mdb"), 0);
    h.checkTables({"Shippers", "Customers"});
    bool pressed = false;
    // Held at the run's first event point, while the database is made current:
    // the status line still shows its first text.
    h.gate.holdAt(1);
    // Acts once, when the work is held. The status text checked inside shows that no table has
    // been started at that moment.
    WizardHarness::whileBusy = [&] {
        if (pressed || !h.gate.held())
            return;
        pressed = true;
        QCOMPARE(h.w().progressPage()->LblProgressStatus->text(), QStringLiteral("Starting the conversion ..."));
        h.dialogs.answers = {true};
        WizardHarness::click(h.w().CmdCancel);
        // Only after Cancel has been answered, so the first table already finds the run cancelled
        // and writes no rows.
        h.gate.release();
    };
    startRun(h);
    QVERIFY(pressed);
    verifyEndState(h.w());
    // The first checked table gets its structure and no rows, and is logged as cancelled.
    const QString first = h.tableNames().indexOf(QStringLiteral("Shippers")) < h.tableNames().indexOf(QStringLiteral("Customers"))
            ? QStringLiteral("Shippers") : QStringLiteral("Customers");
    // Which table is first depends on the catalogue's order, so the two names are put in
    // accordingly. "Create database" is still logged, as that step was under way when Cancel was
    // pressed.
    QCOMPARE(h.w().TxtMessage->toPlainText(),
             logText({"[14:05:09] Start conversion ....", "",
                      "[14:05:09] Create database if not exists 'tabvault_wizard_run'", "",
                      QStringLiteral("[14:05:09] Start processing table '%1' ").arg(first),
                      QStringLiteral("[14:05:09] Table '%1' is incomplete: cancelled after 0 rows; 0 rows reached "
                                     "the server").arg(first),
                      "", "[14:05:09] Canceled by user .....",
                      QStringLiteral("[14:05:09] Table '%1' was not converted: the run was cancelled before it")
                              .arg(first == QLatin1String("Shippers") ? QStringLiteral("Customers") : QStringLiteral("Shippers")),
                      "", "(3.27 s taken)"}));
    {
        // Looks on the server itself: the table has to be there, and empty.
        QSqlDatabase check = login->connect(QStringLiteral("cancelled"));
        QSqlQuery names(check);
        QVERIFY(names.exec(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                          "WHERE table_schema = 'tabvault_wizard_run' AND LOWER(table_name) = LOWER('%1')")
                                   .arg(first)));
        QVERIFY2(names.next(), "the cancelled table was not created");
        QSqlQuery query(check);
        QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM tabvault_wizard_run.`%1`").arg(names.value(0).toString())));
        QVERIFY(query.next());
        // The serverRun test fills tables of the same names in this database. A count of 0
        // therefore also shows that no old rows were left standing.
        QCOMPARE(query.value(0).toInt(), 0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cancelled"));
}

// A dump file path that is another name of the source (a hard link) is
// refused before anything is opened for writing: the source keeps every byte.
void WizardRunTest::aHardLinkToTheSourceIsNeverTheDumpFile()
{
    const QString fixture = fixturePath(QStringLiteral("testV2000.mdb"));
    if (fixture.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    // The link is made to a copy, so the shared fixture is not at stake. Both names are in one
    // folder, as a hard link cannot cross file systems.
    const QString copy = m_dir.filePath(QStringLiteral("linked-source.mdb"));
    const QString link = m_dir.filePath(QStringLiteral("linked-source.sql"));
    // QFile::copy does not overwrite, and link() fails when the new name is taken, so both names
    // are freed first.
    QFile::remove(copy);
    QFile::remove(link);
    QVERIFY(QFile::copy(fixture, copy));
    // The leading :: picks the system call, since the local variable has the same name. encodeName
    // turns the paths into the bytes the file system expects.
    QVERIFY(::link(QFile::encodeName(copy).constData(), QFile::encodeName(link).constData()) == 0);
    QFile original(copy);
    QVERIFY(original.open(QIODevice::ReadOnly));
    // Kept for comparison after each run: both names lead to the same bytes, so a write through
    // the link would show here.
    const QByteArray before = original.readAll();
    original.close();

    WizardHarness h;
    h.chooseScenario(1);
    h.leaveSourcePage(copy);
    h.w().destinationPage()->TxtDestDumpFile->setText(link);
    h.click(h.w().CmdNext);
    // The destination page lets the path through; it is the start of the run that refuses it.
    QCOMPARE(h.w().currentPage(), qint16(2));
    h.checkTables({"Table1"});
    startRun(h);

    // Closed and opened again, so that reading starts at the first byte.
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), before);
    QCOMPARE(h.dialogs.texts(QStringLiteral("warning")),
             QStringList{QStringLiteral("Could not write the dump file '%1': it is the source database").arg(link)});
    QVERIFY(h.w().TxtMessage->toPlainText().contains(QLatin1String("it is the source database")));

    // No dead end: the log can be saved, and Back leads to the tables again
    // to choose another dump file.
    QVERIFY(h.w().reportView()->isVisible());
    // The refusal is in the log, so saving has something to write even though no table was
    // converted and the report's table stays hidden.
    QVERIFY(h.w().reportView()->CmdSaveReport->isEnabled());
    QVERIFY(!h.w().reportView()->TblReport->isVisible());
    // This is where a refused run differs from verifyEndState, which expects Back to be disabled.
    QVERIFY(h.w().CmdBack->isEnabled());
    h.click(h.w().CmdBack);
    // Back skips the progress page and returns to the tables; the checks that follow make sure the
    // buttons are as they were before the run.
    QCOMPARE(h.w().currentPage(), qint16(2));
    QVERIFY(h.w().fra_progress[2]->isVisible());
    QVERIFY(!h.w().TxtMessage->isVisible());
    QVERIFY(h.w().CmdNext->isVisible() && h.w().CmdNext->isEnabled());
    QVERIFY(!h.w().CmdFinish->isVisible());
    QVERIFY(h.w().CmdCancel->isEnabled());
    h.click(h.w().CmdBack);
    QCOMPARE(h.w().currentPage(), qint16(1));
    // Another path in the same folder is enough to make the run possible, without starting the
    // wizard anew.
    h.w().destinationPage()->TxtDestDumpFile->setText(m_dir.filePath(QStringLiteral("not-the-source.sql")));
    h.click(h.w().CmdNext);
    h.checkTables({"Table1"});
    h.click(h.w().CmdNext);
    // The second run ends like any other: nothing of the refusal lingers in the buttons or the
    // pages.
    verifyEndState(h.w());
    QVERIFY(h.w().TxtMessage->toPlainText().contains(QLatin1String("Table 'Table1' was successed converted")));
    // An open QFile cannot be opened a second time, and the last read left it at its end.
    original.close();
    QVERIFY(original.open(QIODevice::ReadOnly));
    // The source has to be unchanged after the successful run too, not only after the refused one.
    QCOMPARE(original.readAll(), before);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included because
// the class is declared in this .cpp file.
QTEST_MAIN(WizardRunTest)
#include "WizardRunTest.moc"
