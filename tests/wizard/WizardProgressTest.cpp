// The progress page's line under the bar during real runs: the table's place
// among the checked tables, its rows done of the catalogue's count, the rate
// and the time left, shown far less often than rows arrive; the specified
// status line and bar keep their part.
#include "support/WizardHarness.h"

#include "wizard/DestinationPage.h"
#include "wizard/ProgressPage.h"
#include "wizard/TablesPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include "RequiredInCi.h"

class WizardProgressTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lineFollowsEachTableOfTheRun();
    void structureOnlySaysSo();

private:
    // Through the pages of nwind.mdb to its table list, dump file only.
    bool reachTables(WizardHarness &h);

    QString m_source;
    QTemporaryDir m_dir;
};

void WizardProgressTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_source = fixturePath(QStringLiteral("nwind.mdb"));
    if (m_source.isEmpty() && RequiredInCi::active())
        QFAIL("the Access fixtures are absent");
}

bool WizardProgressTest::reachTables(WizardHarness &h)
{
    h.chooseScenario(1);
    h.leaveSourcePage(m_source);
    h.w().destinationPage()->TxtDestDumpFile->setText(m_dir.filePath(QStringLiteral("progress.sql")));
    h.click(h.w().CmdNext);
    return h.w().currentPage() == 2;
}

void WizardProgressTest::lineFollowsEachTableOfTheRun()
{
    if (m_source.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    QVERIFY(reachTables(h));
    // Row counts as mdb-count gives them.
    const QList<std::pair<QString, int>> tables = {{"Order Details", 2155}, {"Orders", 830}, {"Shippers", 3}};
    QStringList names;
    for (const auto &table : tables)
        names.append(table.first);
    h.checkTables(names);

    QStringList shown;       // every text of the line, as it changed
    int rowsPumped = 0;
    QLabel *line = h.w().progressPage()->LblProgressDetail;
    h.pump.hook = [&] {
        if (!h.w().runActive())
            return;
        ++rowsPumped;
        if (shown.isEmpty() || shown.last() != line->text())
            shown.append(line->text());
    };
    h.click(h.w().CmdNext);
    QVERIFY(h.w().CmdFinish->isVisible());

    const QRegularExpression form(QStringLiteral(
            "^Table (\\d) of 3: (\\d+) of (\\d+) rows(, \\d+ rows/s(, (\\d+ s|\\d+ min \\d\\d s) left)?)?$"));
    int lastPosition = 1;
    qint64 lastDone = -1;
    QList<qint64> finalDone(tables.size(), -1);
    for (const QString &text : std::as_const(shown)) {
        const QRegularExpressionMatch match = form.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        const int position = match.captured(1).toInt();
        const qint64 done = match.captured(2).toLongLong();
        QCOMPARE(match.captured(3).toInt(), tables.at(position - 1).second);
        // Places only go forward; within a table the rows only grow.
        QVERIFY2(position >= lastPosition, qPrintable(text));
        if (position == lastPosition)
            QVERIFY2(done >= lastDone, qPrintable(text));
        lastPosition = position;
        lastDone = done;
        finalDone[position - 1] = done;
    }
    QCOMPARE(shown.first(), QStringLiteral("Table 1 of 3: 0 of 2155 rows"));
    // Each table is seen with all its rows done before the next one starts.
    for (int i = 0; i < tables.size(); ++i)
        QCOMPARE(finalDone.at(i), qint64(tables.at(i).second));
    // A few times a second, not once a row.
    QVERIFY2(shown.size() < rowsPumped / 20, qPrintable(QStringLiteral("%1 texts for %2 rows").arg(shown.size()).arg(rowsPumped)));
    // The specified line and bar are still there, and say what they said.
    QCOMPARE(h.w().progressPage()->LblProgressStatus->text(), QStringLiteral("Processing table 'Shippers'"));
    QCOMPARE(h.w().progressPage()->Pbar->value(), 100);
}

void WizardProgressTest::structureOnlySaysSo()
{
    if (m_source.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    QVERIFY(reachTables(h));
    h.checkTables({"Orders"});
    h.click(h.w().tablesPage()->ChkNoData);
    QStringList shown;
    h.pump.hook = [&] {
        const QString text = h.w().progressPage()->LblProgressDetail->text();
        if (h.w().runActive() && (shown.isEmpty() || shown.last() != text))
            shown.append(text);
    };
    h.click(h.w().CmdNext);
    QCOMPARE(shown, QStringList{QStringLiteral("Table 1 of 1: structure only")});
}

QTEST_MAIN(WizardProgressTest)
#include "WizardProgressTest.moc"
