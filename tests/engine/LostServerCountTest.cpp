// The counts of a table whose server is lost part-way through its rows:
// every row read is counted once, as confirmed on the server, in flight
// (sent, its arrival never confirmed), or not sent; nothing after the loss
// counts as written or as refused, and the rows the server holds are at
// least the confirmed ones and at most those plus the ones in flight. The
// destination is a small server model that loses its connection on the Nth
// statement carrying rows (a batch, a copy chunk or a single row), keeping
// that statement's rows or not, and that undoes an open transaction when the
// connection goes, as servers do.
#include "connectivity/access/Connection.h"
#include "engine/core/ConversionEvents.h"
#include "engine/core/EventPump.h"
#include "engine/dialect/SqlDialect.h"
#include "engine/core/StatementTarget.h"
#include "engine/TableConverter.h"
#include "memory/MemoryDatabase.h"

#include "QtPrinters.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using namespace Ado;

const QString lostText = QStringLiteral("Lost connection to server during query");

class LosingServer : public StatementTarget
{
public:
    bool takesBatches = true;
    bool takesCopy = false;
    int sessions = 1;
    int loseAtRowStatement = 0;   // 1 for the first statement that carries rows
    bool lostStatementLands = false;
    bool loseAtCommit = false;    // the first commit after the loss point is where it goes
    QString commitRefusal;        // the commit refused so, the connection kept: nothing of the transaction stands
    int rollbacks = 0;

    QList<qint64> stored;
    QSet<qint64> everReceived;
    int duplicates = 0;

    bool connectionLost() const override { return m_lost; }
    bool acceptsRowBatches() const override { return takesBatches; }
    bool acceptsRowCopy() const override { return takesCopy; }
    int rowSessions() override { return sessions; }
    std::optional<QString> queryValue(const QString &) override { return QStringLiteral("YES"); }

    std::optional<QString> execute(const QString &sql) override
    {
        if (m_lost)
            return lostText;
        if (sql.startsWith(QLatin1String("BEGIN"))) {
            m_inTransaction = true;
            return std::nullopt;
        }
        if (sql.startsWith(QLatin1String("COMMIT")) && !commitRefusal.isEmpty()) {
            m_transaction.clear();
            m_inTransaction = false;
            return commitRefusal;
        }
        if (sql.startsWith(QLatin1String("COMMIT"))) {
            if (loseAtCommit && m_rowStatements >= loseAtRowStatement) {
                m_lost = true;
                if (lostStatementLands)
                    stored += m_transaction;
                m_transaction.clear();
                return lostText;
            }
            stored += std::exchange(m_transaction, {});
            m_inTransaction = false;
            return std::nullopt;
        }
        if (sql.startsWith(QLatin1String("ROLLBACK"))) {
            ++rollbacks;
            m_transaction.clear();
            m_inTransaction = false;
            return std::nullopt;
        }
        if (!sql.startsWith(QLatin1String("Insert into ")))
            return std::nullopt;
        static const QRegularExpression rowStart(QStringLiteral(R"([(,]\('?(-?\d+)'?,)"));
        QList<qint64> ids;
        for (auto match = rowStart.globalMatch(QLatin1Char(',') + sql.mid(sql.indexOf(QLatin1String(" values")) + 7));
             match.hasNext();)
            ids << match.next().captured(1).toLongLong();
        return receive(ids);
    }
    void startOn(int session, const QString &sql) override { m_onItsWay.insert(session, execute(sql)); }
    std::optional<QString> awaitStartedOn(int session) override
    {
        // A statement that was out when the connection went fails with it.
        const std::optional<QString> outcome = m_onItsWay.take(session);
        return m_lost ? std::optional<QString>(lostText) : outcome;
    }
    void startCopy(const QString &, const QByteArray &lines) override
    {
        QList<qint64> ids;
        for (const QByteArray &line : lines.split('\n'))
            if (!line.isEmpty())
                ids << line.left(line.indexOf('\t')).toLongLong();
        m_started = m_lost ? std::optional<QString>(lostText) : receive(ids);
    }
    std::optional<QString> awaitStarted() override { return std::exchange(m_started, std::nullopt); }

private:
    std::optional<QString> receive(const QList<qint64> &ids)
    {
        for (const qint64 id : ids) {
            if (everReceived.contains(id))
                ++duplicates;
            everReceived.insert(id);
        }
        ++m_rowStatements;
        if (!loseAtCommit && m_rowStatements == loseAtRowStatement) {
            m_lost = true;
            if (lostStatementLands && !m_inTransaction)
                stored += ids;
            // The open transaction goes with the connection.
            m_transaction.clear();
            return lostText;
        }
        (m_inTransaction ? m_transaction : stored) += ids;
        return std::nullopt;
    }

    bool m_lost = false;
    bool m_inTransaction = false;
    int m_rowStatements = 0;
    QList<qint64> m_transaction;
    QMap<int, std::optional<QString>> m_onItsWay;
    std::optional<QString> m_started;
};

struct Events : ConversionEvents, EventPump
{
    VbBoolean endProgress = VbFalse;
    void Progress(qint32 &) override {}
    void ExecuteInfo(QString &) override {}
    void processPendingEvents() override {}
};

struct LossCase
{
    const char *name;
    DestinationKind kind;
    qint64 rows;
    bool takesBatches;
    bool takesCopy;
    int sessions;
    int loseAtRowStatement;
    bool lostStatementLands;
    bool loseAtCommit = false;
};

void PrintTo(const LossCase &c, std::ostream *out)
{
    *out << c.name;
}

class LostServerCounts : public testing::TestWithParam<LossCase>
{
protected:
    void SetUp() override
    {
        const LossCase &c = GetParam();
        source = std::make_shared<MemoryDatabase>();
        MemoryTable table;
        table.name = QStringLiteral("Numbers");
        table.columns = {ColumnInfo{QStringLiteral("ID"), adInteger, 4, 0, 0},
                         ColumnInfo{QStringLiteral("Memo"), adVarWChar, 50, 0, 0}};
        table.rowGenerator = [](qint64 i) { return QVariantList{qint32(i + 1), QStringLiteral("row %1").arg(i + 1)}; };
        table.generatedRowCount = c.rows;
        source->tables.append(table);
        MemoryDatabase::publish(QStringLiteral("lost-source"), source);
        sourceConnection.open(QStringLiteral("Provider=Tabvault.Memory;Data Source=lost-source"));
        server.takesBatches = c.takesBatches;
        server.takesCopy = c.takesCopy;
        server.sessions = c.sessions;
        server.loseAtRowStatement = c.loseAtRowStatement;
        server.lostStatementLands = c.lostStatementLands;
        server.loseAtCommit = c.loseAtCommit;
    }
    void TearDown() override { MemoryDatabase::withdraw(QStringLiteral("lost-source")); }

    std::shared_ptr<MemoryDatabase> source;
    Connection sourceConnection;
    LosingServer server;
    Events events;
};

TEST_P(LostServerCounts, everyRowIsConfirmedInFlightOrNotSent)
{
    const LossCase &c = GetParam();
    TableConverter converter(sourceConnection, server, &events, events, events.endProgress, SqlDialect::of(c.kind));
    const TableConversionResult result =
            converter.convertTable(QStringLiteral("Numbers"), VbTrue, VbTrue, VbFalse);

    EXPECT_EQ(result.connectionLost, lostText);
    EXPECT_GT(result.rowsRead, 0);
    EXPECT_EQ(result.rowsWritten + result.rowsRefused + result.rowsInFlight + result.rowsNotSent + result.rowsLost,
              result.rowsRead);
    EXPECT_EQ(result.rowsAccountedFor(), result.rowsRead);
    // Nothing after the loss is a refusal, nor counted as written.
    EXPECT_EQ(result.rowsRefused, 0);
    EXPECT_EQ(result.statementsRefused, 0);
    EXPECT_EQ(result.rowsLost, 0);
    EXPECT_GT(result.rowsInFlight, 0);
    EXPECT_GE(qint64(server.stored.size()), result.rowsWritten);
    EXPECT_LE(qint64(server.stored.size()), result.rowsWritten + result.rowsInFlight);
    if (!c.lostStatementLands) {
        EXPECT_EQ(qint64(server.stored.size()), result.rowsWritten);
    }
    // Sent once at most: nothing in flight goes again.
    EXPECT_EQ(server.duplicates, 0);
    EXPECT_EQ(qint64(server.everReceived.size()), result.rowsWritten + result.rowsInFlight);
}

INSTANTIATE_TEST_SUITE_P(
        Servers, LostServerCounts,
        testing::Values(
                LossCase{"oneRowPerStatement", DestinationKind::MySql, 1200, false, false, 1, 700, false},
                LossCase{"oneRowPerStatementWhoseLastLanded", DestinationKind::MySql, 1200, false, false, 1, 700, true},
                LossCase{"batches", DestinationKind::MySql, 5500, true, false, 1, 3, false},
                LossCase{"batchesWhoseLastLanded", DestinationKind::MySql, 5500, true, false, 1, 3, true},
                LossCase{"fourSessions", DestinationKind::MySql, 9500, true, false, 4, 5, true},
                LossCase{"copyChunks", DestinationKind::PostgreSql, 35000, true, true, 1, 2, false},
                LossCase{"copyChunksWhoseLastLanded", DestinationKind::PostgreSql, 35000, true, true, 1, 3, true},
                LossCase{"batchesInTransactions", DestinationKind::SqlServer, 12000, true, false, 1, 7, false},
                LossCase{"lostAtTheCommit", DestinationKind::SqlServer, 12000, true, false, 1, 1, false, true},
                LossCase{"lostAtACommitThatLanded", DestinationKind::SqlServer, 12000, true, false, 1, 1, true, true}),
        [](const testing::TestParamInfo<LossCase> &info) { return std::string(info.param.name); });

// A file database whose disk fills up as the transaction holding a table's
// rows commits: every row was accepted, and none is there. They count as
// lost, never as written, and the table fails for them.
TEST(RolledBackRows, aRefusedCommitLosesEveryRowOfItsTransaction)
{
    auto source = std::make_shared<MemoryDatabase>();
    MemoryTable table;
    table.name = QStringLiteral("Numbers");
    table.columns = {ColumnInfo{QStringLiteral("ID"), adInteger, 4, 0, 0},
                     ColumnInfo{QStringLiteral("Memo"), adVarWChar, 50, 0, 0}};
    table.rowGenerator = [](qint64 i) { return QVariantList{qint32(i + 1), QStringLiteral("row %1").arg(i + 1)}; };
    table.generatedRowCount = 2500;
    source->tables.append(table);
    MemoryDatabase::publish(QStringLiteral("rolled-back-source"), source);
    Connection sourceConnection;
    sourceConnection.open(QStringLiteral("Provider=Tabvault.Memory;Data Source=rolled-back-source"));
    LosingServer server;
    server.commitRefusal = QStringLiteral("database or disk is full");
    Events events;
    TableConverter converter(sourceConnection, server, &events, events, events.endProgress,
                             SqlDialect::of(DestinationKind::Sqlite));
    const TableConversionResult result =
            converter.convertTable(QStringLiteral("Numbers"), VbTrue, VbTrue, VbFalse);
    MemoryDatabase::withdraw(QStringLiteral("rolled-back-source"));

    EXPECT_TRUE(server.stored.isEmpty());
    EXPECT_EQ(result.rowsRead, 2500);
    EXPECT_EQ(result.rowsWritten, 0);
    EXPECT_EQ(result.rowsLost, 2500);
    EXPECT_EQ(result.rowsAccountedFor(), result.rowsRead);
    EXPECT_EQ(result.firstRefusal, QStringLiteral("database or disk is full"));
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(server.rollbacks, 1);
}

} // namespace
