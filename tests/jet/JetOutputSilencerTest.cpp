// libmdb's messages are kept out of the program's streams without touching
// the streams themselves: while one thread reads a damaged file, on which
// libmdb warns of every page it skips, another thread's writes to stderr
// all arrive, and none of libmdb's does.
#include "MdbToolsReference.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/ConnectionText.h"
#include "connectivity/access/DbError.h"
#include "connectivity/access/Recordset.h"
#include "connectivity/access/SourceQuery.h"

#include <QFile>
#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>
#include "RequiredInCi.h"

namespace {

void readEveryRow(const QString &file, const QString &table)
{
    Connection connection;
    connection.open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + ConnectionText::quoteValue(file));
    try {
        Recordset rows;
        rows.open(SourceQuery::selectAll(table), connection);
        for (; !rows.eof(); rows.moveNext()) {
        }
    } catch (const DbError &) {
        // The damaged table fails; what matters here is what was written.
    }
}

TEST(JetOutputSilencer, anotherThreadsWritesArriveWhileLibmdbsMessagesAreDropped)
{
    const QString damaged = MdbToolsReference::fixture(QStringLiteral("damaged/delCol-pageowner.mdb"));
    const QString whole = MdbToolsReference::fixture(QStringLiteral("nwind.mdb"));
    if (MdbToolsReference::fixturesDir().isEmpty() || !QFile::exists(damaged))
        TABVAULT_SKIP_UNLESS_CI() << "the Access fixtures folder (TABVAULT_FIXTURES_DIR) is absent";

    testing::internal::CaptureStderr();
    std::atomic<bool> reading{true};
    int written = 0;
    std::thread writer([&] {
        // As a progress bar writes while the rows are read.
        while (reading.load()) {
            std::fprintf(stderr, "line %d of the other thread\n", written);
            ++written;
        }
    });
    for (int pass = 0; pass < 20; ++pass) {
        readEveryRow(damaged, QStringLiteral("Table1"));
        readEveryRow(whole, QStringLiteral("Order Details"));
    }
    reading = false;
    writer.join();
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());

    ASSERT_GT(written, 0);
    EXPECT_EQ(err.count(QLatin1String(" of the other thread\n")), written);
    EXPECT_TRUE(err.contains(QStringLiteral("line %1 of the other thread\n").arg(written - 1)));
    EXPECT_FALSE(err.contains(QLatin1String("doesn't match"))) << "libmdb's warning reached stderr";
    EXPECT_FALSE(err.contains(QLatin1String("warning"), Qt::CaseInsensitive));
}

} // namespace
