// The rows of a table sent in multi-row statements: whatever the server
// refuses, every refused row is found and counted exactly, its own refusal
// is the one described, every other row lands once and in order, and the
// counts and reported statements are those of one statement per row. The
// destination here is a small server model: it refuses the rows a test
// names, and either undoes a refused statement whole or keeps the rows
// before the refused one, as non-transactional tables do. It may offer
// several sessions, as MariaDB connections whose statements run at once.
#include "connectivity/access/Connection.h"
#include "engine/core/ConversionEvents.h"
#include "engine/core/EventPump.h"
#include "memory/MemoryDatabase.h"
#include "engine/dialect/SqlDialect.h"
#include "engine/core/StatementTarget.h"
#include "engine/TableConverter.h"

#include "QtPrinters.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using namespace Ado;

// A server of one table "numbers" (id, memo): rows arrive as insert
// statements whose value lists begin with the row's id.
class ServerModel : public StatementTarget
{
public:
    bool takesBatches = false;
    bool undoesRefusedStatements = true;   // what the table really does
    QString transactionalAnswer;            // what the server says of it
    QSet<qint64> refusedIds;

    QList<qint64> stored;
    int insertStatements = 0;
    int multiRowStatements = 0;
    qsizetype longestStatement = 0;

    std::optional<QString> run(const QString &sql)
    {
        if (!sql.startsWith(QLatin1String("Insert into ")))
            return std::nullopt;
        static const QRegularExpression rowStart(QStringLiteral(R"([(,]\('?(-?\d+)'?,)"));
        QList<qint64> ids;
        for (auto match = rowStart.globalMatch(QLatin1Char(',') + sql.mid(sql.indexOf(QLatin1String(" values")) + 7));
             match.hasNext();)
            ids << match.next().captured(1).toLongLong();
        ++insertStatements;
        if (ids.size() > 1)
            ++multiRowStatements;
        longestStatement = std::max(longestStatement, sql.size());
        const qsizetype before = stored.size();
        for (const qint64 id : std::as_const(ids)) {
            if (refusedIds.contains(id)) {
                if (undoesRefusedStatements)
                    stored.resize(before);
                return ids.size() == 1 ? QStringLiteral("refused row %1").arg(id)
                                       : QStringLiteral("a statement of %1 rows was refused").arg(ids.size());
            }
            stored.append(id);
        }
        return std::nullopt;
    }
    bool acceptsRowBatches() const override { return takesBatches; }

    int sessions = 1;
    QMap<int, QString> onItsWay;   // the statement started on each busy session
    int sessionsUsed = 0;
    int misuses = 0;               // a busy session started again, or anything run while one is busy

    int rowSessions() override { return sessions; }
    void startOn(int session, const QString &sql) override
    {
        if (session < 0 || session >= sessions || onItsWay.contains(session))
            ++misuses;
        onItsWay.insert(session, sql);
        sessionsUsed = std::max(sessionsUsed, session + 1);
    }
    std::optional<QString> awaitStartedOn(int session) override
    {
        if (!onItsWay.contains(session)) {
            ++misuses;
            return QStringLiteral("nothing was started on session %1").arg(session);
        }
        const QString sql = onItsWay.take(session);
        return run(sql);
    }
    std::optional<QString> execute(const QString &sql) override
    {
        if (!onItsWay.isEmpty())
            ++misuses;
        return run(sql);
    }
    std::optional<QString> queryValue(const QString &sql) override
    {
        if (!sql.contains(QLatin1String("information_schema")) || transactionalAnswer.isEmpty())
            return std::nullopt;
        return transactionalAnswer;
    }
};

struct Events : ConversionEvents, EventPump
{
    QStringList reportedRows;
    int cancelAfterRows = 0;
    VbBoolean endProgress = VbFalse;

    void Progress(qint32 &) override {}
    void ExecuteInfo(QString &sql) override
    {
        if (!sql.startsWith(QLatin1String("Insert into ")))
            return;
        reportedRows << sql;
        if (cancelAfterRows > 0 && reportedRows.size() == cancelAfterRows)
            endProgress = VbTrue;
    }
    void processPendingEvents() override {}
};

struct BatchCase
{
    const char *name;
    bool takesBatches;
    bool undoesRefusedStatements;
    const char *transactionalAnswer;
    qint64 rows;
    QList<qint64> refused;
    int memoLength = 0;         // characters of each row's memo
    int cancelAfterRows = 0;    // the copy is cancelled once that many rows are reported
    bool expectBatches = false;
    int sessions = 1;           // what the destination offers
};

void PrintTo(const BatchCase &c, std::ostream *out)
{
    *out << c.name;
}

class RowBatching : public testing::TestWithParam<BatchCase>
{
protected:
    void SetUp() override
    {
        const BatchCase &c = GetParam();
        source = std::make_shared<MemoryDatabase>();
        MemoryTable table;
        table.name = QStringLiteral("Numbers");
        table.columns = {ColumnInfo{QStringLiteral("ID"), adInteger, 4, 0, 0},
                         ColumnInfo{QStringLiteral("Memo"), adLongVarWChar, 0, 0, 0}};
        const int memoLength = c.memoLength;
        table.rowGenerator = [memoLength](qint64 i) {
            return QVariantList{qint32(i + 1), QStringLiteral("row %1 'quoted' \\ ").arg(i + 1).leftJustified(memoLength, u'x')};
        };
        table.generatedRowCount = c.rows;
        source->tables.append(table);
        MemoryDatabase::publish(QStringLiteral("batching-source"), source);
        sourceConnection.open(QStringLiteral("Provider=Tabvault.Memory;Data Source=batching-source"));

        server.takesBatches = c.takesBatches;
        server.undoesRefusedStatements = c.undoesRefusedStatements;
        server.transactionalAnswer = QString::fromLatin1(c.transactionalAnswer);
        for (const qint64 id : c.refused)
            server.refusedIds.insert(id);
        events.cancelAfterRows = c.cancelAfterRows;
        server.sessions = c.sessions;
    }
    void TearDown() override { MemoryDatabase::withdraw(QStringLiteral("batching-source")); }

    TableConversionResult convert()
    {
        TableConverter converter(sourceConnection, server, &events, events, events.endProgress,
                                 SqlDialect::of(DestinationKind::MySql));
        return converter.convertTable(QStringLiteral("Numbers"), VbTrue, VbTrue, VbFalse);
    }

    std::shared_ptr<MemoryDatabase> source;
    Connection sourceConnection;
    ServerModel server;
    Events events;
};

TEST_P(RowBatching, everyRefusedRowIsCountedAndEveryOtherRowLands)
{
    const BatchCase &c = GetParam();
    const TableConversionResult result = convert();

    const qint64 sent = c.cancelAfterRows > 0 ? c.cancelAfterRows : c.rows;
    QList<qint64> expectedRows;
    qint64 refusedSent = 0;
    QString firstRefusal;
    for (qint64 id = 1; id <= sent; ++id) {
        if (server.refusedIds.contains(id)) {
            if (refusedSent++ == 0)
                firstRefusal = QStringLiteral("refused row %1").arg(id);
        } else {
            expectedRows << id;
        }
    }

    if (c.sessions == 1) {
        EXPECT_EQ(server.stored, expectedRows);
    } else {
        // Batches of different sessions land in the order the server runs them.
        QList<qint64> stored = server.stored;
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, expectedRows);
    }
    EXPECT_EQ(result.rowsRead, sent);
    EXPECT_EQ(result.rowsWritten, sent - refusedSent);
    EXPECT_EQ(result.statementsRefused, refusedSent);
    EXPECT_EQ(result.firstRefusal, firstRefusal);
    // Drop, create, one per row and the flush, as if each row went alone.
    EXPECT_EQ(result.statementsExecuted, 2 + sent + 1);
    EXPECT_EQ(result.failed(), refusedSent > 0);

    // Reported: one statement per row, as it would have been executed alone.
    ASSERT_EQ(events.reportedRows.size(), sent);
    for (qint64 id = 1; id <= sent; id += std::max<qint64>(1, sent / 7))
        EXPECT_TRUE(events.reportedRows[id - 1].startsWith(QStringLiteral("Insert into numbers values('%1','row %1 ").arg(id)))
                << events.reportedRows[id - 1].left(80).toStdString();

    EXPECT_EQ(server.multiRowStatements > 0, c.expectBatches);
    if (!c.expectBatches) {
        EXPECT_EQ(server.insertStatements, sent);
    }
    // Batches spread over the sessions offered, none started twice, nothing
    // run alone while one is on its way.
    EXPECT_EQ(server.misuses, 0);
    EXPECT_TRUE(server.onItsWay.isEmpty());
    const qint64 batchesSent = (sent + 999) / 1000;
    if (c.expectBatches) {
        EXPECT_EQ(server.sessionsUsed, std::min<qint64>(c.sessions, batchesSent));
    }
    EXPECT_LE(server.longestStatement, std::max<qsizetype>(SqlDialect::of(DestinationKind::MySql).rowBatching().maxCharacters,
                                                           c.memoLength + 100));
}

INSTANTIATE_TEST_SUITE_P(
        Servers, RowBatching,
        testing::Values(
                BatchCase{"transactionalTableWithoutRefusals", true, true, "YES", 2500, {}, 0, 0, true},
                BatchCase{"refusalsAtTheEdgesOfBatches", true, true, "YES", 2500, {1, 1000, 1001, 2000, 2500}, 0, 0, true},
                BatchCase{"everyRowOfABatchRefused", true, true, "YES", 1500,
                          [] { QList<qint64> all; for (qint64 i = 1001; i <= 1500; ++i) all << i; return all; }(), 0, 0, true},
                BatchCase{"nonTransactionalTableGetsOneRowPerStatement", true, false, "NO", 2500, {3, 1000, 1777}, 0, 0, false},
                BatchCase{"unknownEngineGetsOneRowPerStatement", true, false, "", 1200, {5, 1100}, 0, 0, false},
                BatchCase{"destinationWithoutBatches", false, true, "YES", 1200, {5, 1100}, 0, 0, false},
                BatchCase{"longRowsSplitByLength", true, true, "YES", 12, {4}, 400000, 0, true},
                BatchCase{"rowLongerThanABatchGoesAlone", true, true, "YES", 3, {}, 1200000, 0, false},
                BatchCase{"cancelledCopyStillSendsTheRowsReported", true, true, "YES", 2500, {10, 1300}, 0, 1234, true},
                BatchCase{"fourSessionsWithoutRefusals", true, true, "YES", 9500, {}, 0, 0, true, 4},
                BatchCase{"fourSessionsRefusalsInSeveralBatchesOnTheirWay", true, true, "YES", 9500,
                          {1, 999, 1000, 1001, 2500, 3001, 4000, 4001, 9500}, 0, 0, true, 4},
                BatchCase{"fourSessionsCancelled", true, true, "YES", 9500, {10, 5300}, 0, 6789, true, 4},
                BatchCase{"fourSessionsForTwoBatches", true, true, "YES", 1500, {1200}, 0, 0, true, 4},
                BatchCase{"fourSessionsNonTransactionalTable", true, false, "NO", 2500, {3, 1777}, 0, 0, false, 4}),
        [](const testing::TestParamInfo<BatchCase> &info) { return std::string(info.param.name); });

} // namespace
