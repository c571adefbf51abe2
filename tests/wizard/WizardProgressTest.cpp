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
    void barAndLineAgreeAtEveryUpdate();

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
    int rows = 0;
    for (const auto &table : tables)
        rows += table.second;
    QObject::connect(h.w().progressPage(), &ProgressPage::progressShown, &h.w(), [&](const QString &line, int) {
        if (h.w().runActive() && (shown.isEmpty() || shown.last() != line))
            shown.append(line);
    });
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
    QVERIFY2(shown.size() < rows / 20, qPrintable(QStringLiteral("%1 texts for %2 rows").arg(shown.size()).arg(rows)));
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
    QObject::connect(h.w().progressPage(), &ProgressPage::progressShown, &h.w(), [&](const QString &text, int) {
        if (h.w().runActive() && (shown.isEmpty() || shown.last() != text))
            shown.append(text);
    });
    h.click(h.w().CmdNext);
    QCOMPARE(shown, QStringList{QStringLiteral("Table 1 of 1: structure only")});
}

// The bar and the line come from one count: whenever either changes, the
// bar shows the share of the rows the line names, and neither goes back.
void WizardProgressTest::barAndLineAgreeAtEveryUpdate()
{
    if (m_source.isEmpty())
        TABVAULT_QSKIP_UNLESS_CI("the Access fixtures are absent");
    WizardHarness h;
    QVERIFY(reachTables(h));
    h.checkTables({"Order Details", "Orders", "Shippers"});
    const QRegularExpression rows(QStringLiteral("^Table (\\d) of 3: (\\d+) of (\\d+) rows"));
    int updates = 0;
    QStringList disagreements;
    int lastTable = 0;
    int lastBar = -1;
    QObject::connect(h.w().progressPage(), &ProgressPage::progressShown, &h.w(), [&](const QString &line, int bar) {
        if (!h.w().runActive())
            return;
        ++updates;
        const QRegularExpressionMatch match = rows.match(line);
        if (!match.hasMatch()) {
            disagreements << QStringLiteral("no rows in '%1'").arg(line);
            return;
        }
        const int table = match.captured(1).toInt();
        const qint64 done = match.captured(2).toLongLong();
        const qint64 total = match.captured(3).toLongLong();
        if (bar != int(done * 100 / total) || h.w().progressPage()->Pbar->value() != bar)
            disagreements << QStringLiteral("bar %1 beside '%2'").arg(bar).arg(line);
        if (table == lastTable && bar < lastBar)
            disagreements << QStringLiteral("bar back to %1 at '%2'").arg(bar).arg(line);
        lastTable = table;
        lastBar = bar;
    });
    // The bar never moves on its own, apart from the line.
    QLabel *line = h.w().progressPage()->LblProgressDetail;
    QObject::connect(h.w().progressPage()->Pbar, &QProgressBar::valueChanged, &h.w(), [&](int bar) {
        const QRegularExpressionMatch match = rows.match(line->text());
        if (h.w().runActive() && match.hasMatch()
            && bar != int(match.captured(2).toLongLong() * 100 / match.captured(3).toLongLong()))
            disagreements << QStringLiteral("bar moved to %1 beside '%2'").arg(bar).arg(line->text());
    });
    h.click(h.w().CmdNext);
    QVERIFY(h.w().CmdFinish->isVisible());
    QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.join(QLatin1Char('\n'))));
    // Each table from its first rows to its last.
    QVERIFY2(updates >= 6, qPrintable(QString::number(updates)));
    QCOMPARE(lastTable, 3);
    QCOMPARE(lastBar, 100);
}

QTEST_MAIN(WizardProgressTest)
#include "WizardProgressTest.moc"
