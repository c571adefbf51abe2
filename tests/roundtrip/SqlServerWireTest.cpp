// The executed SQL Server path end to end over the real driver stack (Qt's
// ODBC driver, unixODBC, FreeTDS) into the TDS test double: rows travel a
// thousand to a statement inside transactions of a few thousand, at most
// two round trips per thousand rows; a refused batch is replayed row by row
// and a refused commit sent again, so that every refused row is counted and
// every other row lands once, in order; and every statement a fixture sends
// passes the strict SQL Server checker. The double keeps no data: what
// landed is worked out from what it received (TdsLandedRows).
#include "Fixtures.h"

#include "TdsLandedRows.h"
#include "TdsTestServer.h"
#include "tsqlcheck/TsqlCheck.h"

#include "connectivity/access/Connection.h"
#include "converter/Converter.h"
#include "engine/dialect/SqlDialect.h"
#include "memory/MemoryDatabase.h"

#include <gtest/gtest.h>
#include "RequiredInCi.h"

namespace {

const QString commit = QStringLiteral("COMMIT TRANSACTION;");

QList<qint64> idsOf(const QString &insert)
{
    return TdsLandedRows::idsOf(insert);
}

QList<qint64> landedIds(const QList<TdsTestServer::Statement> &statements)
{
    const TdsLandedRows landed = TdsLandedRows::of(statements);
    EXPECT_FALSE(landed.transactionLeftOpen) << "a transaction is left open";
    return landed.ids;
}

// A converter with its destination open on the double.
struct WireConversion
{
    explicit WireConversion(TdsTestServer &server)
    {
        conv.setEventListener(&holder);
        conv.setDestinationKind(DestinationKind::SqlServer);
        QString host = QStringLiteral("127.0.0.1");
        QString user = QStringLiteral("loader");
        QString password = QStringLiteral("not-a-secret");
        QString database = QStringLiteral("wire");
        qint32 port = server.port();
        opened = isTrue(conv.OpenDestinationDB(host, user, password, port, database));
        if (opened)
            conv.createDB(database);
    }

    CollectingHolder holder;
    Converter conv{holder, holder};
    bool opened = false;
};

struct WireCase
{
    const char *name;
    qint64 rows;
    QList<qint64> refused;
    bool refuseFirstCommit = false;
};

void PrintTo(const WireCase &c, std::ostream *out)
{
    *out << c.name;
}

class SqlServerWire : public testing::TestWithParam<WireCase> {};

TEST_P(SqlServerWire, rowsTravelInBatchesAndRefusalsAreCountedExactly)
{
    const WireCase &c = GetParam();
    auto source = std::make_shared<MemoryDatabase>();
    MemoryTable table;
    table.name = QStringLiteral("Readings");
    table.columns = {ColumnInfo{QStringLiteral("ID"), Ado::adInteger, 4, 0, 0},
                     ColumnInfo{QStringLiteral("Code"), Ado::adVarWChar, 20, 0, 0}};
    const QList<qint64> refused = c.refused;
    table.rowGenerator = [refused](qint64 i) {
        return QVariantList{qint32(i + 1), refused.contains(i + 1) ? QStringLiteral("refuse me")
                                                                   : QStringLiteral("c'%1").arg(i + 1)};
    };
    table.generatedRowCount = c.rows;
    source->tables.append(table);
    const QString sourceName = QStringLiteral("wire-%1").arg(QString::fromLatin1(c.name));
    MemoryDatabase::publish(sourceName, source);

    TdsTestServer server;
    ASSERT_NE(server.port(), 0);
    bool commitRefused = false;
    server.setRefusal([&](const QString &statement) -> std::optional<QString> {
        if (statement.contains(QLatin1String("N'refuse me'")))
            return QStringLiteral("The INSERT statement conflicted with the CHECK constraint \"ck_code\".");
        if (c.refuseFirstCommit && statement == commit && !std::exchange(commitRefused, true))
            return QStringLiteral("The transaction log for database 'wire' is full.");
        return std::nullopt;
    });
    WireConversion wire(server);
    ASSERT_TRUE(wire.opened) << wire.holder.messages.join(QLatin1Char('\n')).toStdString();
    wire.conv.SourceDB()->open(QStringLiteral("Provider=Tabvault.Memory;Data Source=") + sourceName);
    const TableConversionResult result = wire.conv.convertTable(QStringLiteral("Readings"), VbTrue, VbTrue, VbFalse);
    wire.conv.DestinationDB()->close();
    ASSERT_TRUE(server.waitForClients(10000));
    MemoryDatabase::withdraw(sourceName);

    QList<qint64> expected;
    for (qint64 id = 1; id <= c.rows; ++id)
        if (!c.refused.contains(id))
            expected << id;
    const QList<TdsTestServer::Statement> statements = server.statements();
    EXPECT_EQ(landedIds(statements), expected);
    EXPECT_EQ(result.rowsRead, c.rows);
    EXPECT_EQ(result.rowsWritten, expected.size());
    EXPECT_EQ(result.statementsRefused, c.refused.size());
    // Drop, create and one statement per row, as if each row went alone.
    EXPECT_EQ(result.statementsExecuted, 2 + c.rows);
    if (c.refused.isEmpty()) {
        EXPECT_TRUE(result.firstRefusal.isEmpty()) << result.firstRefusal.toStdString();
    } else {
        EXPECT_TRUE(result.firstRefusal.contains(QLatin1String("ck_code"))) << result.firstRefusal.toStdString();
    }

    // The round trips of the row phase: from the create statement to the end.
    qsizetype create = 0;
    while (create < statements.size() && !statements[create].text.startsWith(QLatin1String("Create table ")))
        ++create;
    const qsizetype rowPhase = statements.size() - create - 1;
    if (c.refused.isEmpty() && !c.refuseFirstCommit) {
        EXPECT_LE(rowPhase * 1000, 2 * std::max<qint64>(c.rows, 1000)) << rowPhase << " round trips for " << c.rows << " rows";
    }
    for (const TdsTestServer::Statement &statement : statements) {
        if (statement.text.startsWith(QLatin1String("Insert into "))) {
            EXPECT_LE(idsOf(statement.text).size(), 1000);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
        Cases, SqlServerWire,
        testing::Values(WireCase{"withoutRefusals", 12345, {}},
                        WireCase{"refusalsAtTheEdgesOfBatchesAndTransactions", 12345,
                                 {1, 1000, 1001, 2500, 4999, 5000, 5001, 12345}},
                        WireCase{"aWholeBatchRefused", 3000,
                                 [] { QList<qint64> all; for (qint64 i = 1001; i <= 2000; ++i) all << i; return all; }()},
                        WireCase{"aRefusedCommitIsSentAgain", 12345, {}, true},
                        WireCase{"oneRow", 1, {}}),
        [](const testing::TestParamInfo<WireCase> &info) { return std::string(info.param.name); });

// Every statement a fixture sends: one a line with its ';', as a script,
// for the strict checker. The database's own statements (its creation, its
// selection, the run's lock on it) open a server run but are no part of a
// script.
class SqlServerWireFixture : public testing::TestWithParam<std::string> {};

TEST_P(SqlServerWireFixture, everyStatementSentPassesTheStrictChecker)
{
    if (GetParam().empty()) {
        TABVAULT_SKIP_UNLESS_CI() << "the Access fixtures folder is absent: " << Fixtures::folder().toStdString();
    }
    const FixtureFile fixture = Fixtures::file(GetParam());

    TdsTestServer server;
    ASSERT_NE(server.port(), 0);
    {
        WireConversion wire(server);
        ASSERT_TRUE(wire.opened) << wire.holder.messages.join(QLatin1Char('\n')).toStdString();
        QString password = fixture.password;
        const bool opened = isTrue(wire.conv.OpenSourceDB(fixture.path, password));
        if (fixture.unreadable) {
            EXPECT_FALSE(opened);
            return;
        }
        ASSERT_TRUE(opened) << wire.holder.messages.join(QLatin1Char('\n')).toStdString();
        QStringList entries;
        wire.conv.GetSourceTables(entries);
        for (const QString &table : Fixtures::tableNames(entries)) {
            const TableConversionResult result = wire.conv.convertTable(table, VbTrue, VbTrue, VbFalse);
            EXPECT_FALSE(result.failed()) << table.toStdString() << ": " << result.firstRefusal.toStdString();
        }
        wire.conv.DestinationDB()->close();
    }
    ASSERT_TRUE(server.waitForClients(10000));

    const SqlDialect &dialect = SqlDialect::of(DestinationKind::SqlServer);
    // The run's claim on the database is the session's, no part of a script either.
    const QString lockName = dialect.databaseLockName(QStringLiteral("wire"));
    const QStringList databaseStatements{dialect.createDatabaseStatement(QStringLiteral("wire")),
                                         dialect.selectDatabaseStatement(QStringLiteral("wire")),
                                         dialect.databaseLock().take.arg(lockName),
                                         dialect.databaseLock().held.arg(lockName)};
    // What the session was opened with, which a script must say itself.
    const std::optional<TdsTestServer::Login> login = server.lastLogin();
    ASSERT_TRUE(login.has_value());
    EXPECT_TRUE(login->odbc);
    QStringList script;
    if (login->odbc)
        script << QStringLiteral("SET ANSI_NULLS ON;") << QStringLiteral("SET ANSI_PADDING ON;")
               << QStringLiteral("SET ANSI_WARNINGS ON;") << QStringLiteral("SET CONCAT_NULL_YIELDS_NULL ON;")
               << QStringLiteral("SET QUOTED_IDENTIFIER ON;");
    for (const TdsTestServer::Statement &statement : server.statements()) {
        EXPECT_FALSE(statement.refusal.has_value()) << statement.text.left(200).toStdString();
        if (databaseStatements.contains(statement.text))
            continue;
        script << (statement.text.endsWith(QLatin1Char(';')) ? statement.text : statement.text + QLatin1Char(';'));
    }
    const TsqlCheckResult check = TsqlCheck::checkStatements(script);
    EXPECT_TRUE(check.passed()) << check.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SqlServerWireFixture,
                         testing::ValuesIn([] {
                             std::vector<std::string> names = Fixtures::fileNames();
                             return names.empty() ? std::vector<std::string>{std::string()} : names;
                         }()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             return info.param.empty() ? std::string("absent") : Fixtures::testName(info.param);
                         });

} // namespace
