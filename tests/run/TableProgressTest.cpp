// The progress text of a run, from the events a run reports and the
// catalogue's row counts, at given moments: the table's place, rows done of
// its rows, rows per second, time left, and how often it is worth showing.
#include "run/TableProgress.h"

#include <gtest/gtest.h>

namespace {

// Feeds the progress one Insert statement per row; the numbering from 0 makes the texts differ.
// The expectations below hold because such a statement counts as one row done.
void reportRows(TableProgress &progress, int rows)
{
    for (int i = 0; i < rows; ++i)
        progress.statementReported(QStringLiteral("Insert into t values(%1);").arg(i));
}

// One moment in the life of a table and the text it must give. A rowTotal of -1 means the count is
// unknown, and elapsedMs is measured from the table's start, not the run's.
struct TextCase
{
    const char *what;
    qint64 rowTotal;
    bool withRows;
    int rowsReported;
    qint32 percentage;
    qint64 elapsedMs;
    const char *expected;
};

} // namespace

TEST(TableProgress, textAtAMoment)
{
    // Rate is rows done over elapsed time, and time left is rounded up: 1000 rows in 2000 ms give
    // 500 rows/s, the other 1155 need 2.31 s, shown as 3 s. Likewise 990000 rows at 10000 rows/s
    // need 99 s, shown as 1 min 39 s.
    const TextCase cases[] = {
        {"just started", 2155, true, 0, 0, 0, "Table 2 of 3: 0 of 2155 rows"},
        {"too soon for a rate", 2155, true, 100, 4, 400, "Table 2 of 3: 100 of 2155 rows"},
        {"rate and time left", 2155, true, 1000, 46, 2000, "Table 2 of 3: 1000 of 2155 rows, 500 rows/s, 3 s left"},
        {"minutes left", 1000000, true, 10000, 1, 1000, "Table 2 of 3: 10000 of 1000000 rows, 10000 rows/s, 1 min 39 s left"},
        {"done: no time left", 830, true, 830, 100, 1000, "Table 2 of 3: 830 of 830 rows, 830 rows/s"},
        {"row count unknown", -1, true, 300, 0, 1000, "Table 2 of 3: 300 rows, 300 rows/s"},
        {"empty table", 0, true, 0, 0, 1000, "Table 2 of 3: 0 of 0 rows"},
        {"structure only", 830, false, 0, 0, 1000, "Table 2 of 3: structure only"},
        // Rows the converter counted but did not report one by one.
        {"percentage ahead of the statements", 1000, true, 0, 50, 1000, "Table 2 of 3: 500 of 1000 rows, 500 rows/s, 1 s left"},
        // A catalogue count lower than the rows the table really holds.
        {"more rows than counted", 3, true, 4, 100, 1000, "Table 2 of 3: 3 of 3 rows, 3 rows/s"},
    };
    for (const TextCase &c : cases) {
        TableProgress progress;
        progress.startRun(3);
        // A first table with ten rows puts the tested table in second place and shows that its
        // predecessor's rows are not carried over.
        progress.startTable(10, true, 0);
        reportRows(progress, 10);
        progress.startTable(c.rowTotal, c.withRows, 5000);
        // The Drop, Create and ALTER statements must leave the row count alone: the empty table
        // still shows 0 rows after them.
        progress.statementReported(QStringLiteral("Drop table if exists t;"));
        progress.statementReported(QStringLiteral("Create table t( a int ) "));
        reportRows(progress, c.rowsReported);
        progress.statementReported(QStringLiteral("ALTER TABLE t ADD PRIMARY KEY (a)"));
        // The larger of the two counts wins: 46 % of 2155 is about 991, so the 1000 reported rows
        // stand, while 50 % of 1000 gives 500 where no row was reported.
        progress.percentageDone(c.percentage);
        EXPECT_EQ(progress.text(5000 + c.elapsedMs).toStdString(), c.expected) << c.what;
    }
}

TEST(TableProgress, nothingBeforeTheFirstTableAndANewRunStartsAgain)
{
    TableProgress progress;
    progress.startRun(2);
    EXPECT_EQ(progress.text(0), QString());
    progress.startTable(5, true, 0);
    progress.startTable(5, true, 0);
    EXPECT_EQ(progress.tablePosition(), 2);
    // Restarting must reset the position, or the next table would be the third instead of 1 of 4.
    progress.startRun(4);
    EXPECT_EQ(progress.text(0), QString());
    progress.startTable(5, true, 0);
    EXPECT_EQ(progress.text(0), QStringLiteral("Table 1 of 4: 0 of 5 rows"));
}

TEST(TableProgress, aPercentageOutsideTheRangeIsIgnored)
{
    TableProgress progress;
    progress.startRun(1);
    progress.startTable(200, true, 0);
    // 50 % of 200 rows is 100. Clamping the two bad values instead of ignoring them would give 200
    // or 0.
    progress.percentageDone(50);
    progress.percentageDone(101);
    progress.percentageDone(-1);
    EXPECT_EQ(progress.rowsDone(), 100);
}

TEST(TableProgress, dueAtMostOnceAnInterval)
{
    TableProgress progress;
    progress.startRun(2);
    progress.startTable(100, true, 1000);
    EXPECT_TRUE(progress.due(1000));
    // A call that answers true restarts the interval, so the same moment asked twice need not give
    // the same answer.
    EXPECT_FALSE(progress.due(1000 + TableProgress::intervalMs - 1));
    EXPECT_TRUE(progress.due(1000 + TableProgress::intervalMs));
    EXPECT_FALSE(progress.due(1000 + TableProgress::intervalMs + 1));
    // A new table is shown at once.
    progress.startTable(100, true, 1300);
    EXPECT_TRUE(progress.due(1300));
}

TEST(TableProgress, durations)
{
    // Seconds round up and never show below 1, so 1001 ms is 2 s. From an hour on the seconds are
    // dropped: 7620000 ms is 2 h 07 min.
    const std::pair<qint64, const char *> cases[] = {
        {0, "1 s"}, {1, "1 s"}, {1000, "1 s"}, {1001, "2 s"}, {59000, "59 s"}, {60000, "1 min 00 s"},
        {185000, "3 min 05 s"}, {3599000, "59 min 59 s"}, {3600000, "1 h 00 min"}, {7620000, "2 h 07 min"},
    };
    for (const auto &[ms, expected] : cases)
        EXPECT_EQ(TableProgress::duration(ms).toStdString(), expected) << ms;
}
