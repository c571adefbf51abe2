// Rows the live MariaDB refuses, in tables of each kind of engine: a trigger
// made by the test between the create statement and the first row refuses
// chosen rows, at the edges of the batches the rows travel in. Every refused
// row is counted and its own refusal described, every other row is on the
// server once with its value, whether the engine undoes a refused statement
// whole (InnoDB) or keeps the rows before the refused one (MyISAM, Aria),
// and whether the batches go over one connection or several at once.
#include "Fixtures.h"

#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Connection.h"
#include "connectivity/access/DbError.h"
#include "connectivity/access/Recordset.h"
#include "converter/Converter.h"
#include "memory/MemoryDatabase.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include "RequiredInCi.h"

namespace {

struct EngineCase
{
    const char *engine;
    bool batched;   // the rows may travel a thousand to a statement
};

const qint64 rowCount = 2600;
const QList<qint64> refusedIds{1, 1000, 1001, 2000};

// Runs the test's own statements when the table has just been created.
class PreparingHolder : public CollectingHolder
{
public:
    std::function<void()> afterCreate;
    void ExecuteInfo(QString &StrSQL) override
    {
        CollectingHolder::ExecuteInfo(StrSQL);
        if (StrSQL.startsWith(QLatin1String("Create table ")) && afterCreate)
            afterCreate();
    }
};

QString firstValue(Connection &connection, const QString &query)
{
    Recordset rows;
    rows.open(query, connection);
    const QString value = rows.eof() ? QString() : rows.fields().item(0).value().toString();
    rows.close();
    return value;
}

class MySqlRefusedRows : public testing::TestWithParam<EngineCase> {};

TEST_P(MySqlRefusedRows, areCountedExactlyAndEveryOtherRowArrives)
{
    QString host = qEnvironmentVariable("TABVAULT_TEST_MYSQL_HOST");
    const QString portText = qEnvironmentVariable("TABVAULT_TEST_MYSQL_PORT");
    if (host.isEmpty() || portText.isEmpty())
        TABVAULT_SKIP_UNLESS_CI() << "TABVAULT_TEST_MYSQL_HOST/PORT are not set: run scripts/test.sh, or start a server with "
                        "scripts/mariadb-test-server.sh start DIR and eval its output";
    const EngineCase &c = GetParam();

    auto source = std::make_shared<MemoryDatabase>();
    MemoryTable table;
    table.name = QStringLiteral("Refusals");
    table.columns = {ColumnInfo{QStringLiteral("ID"), Ado::adInteger, 4, 0, 0},
                     ColumnInfo{QStringLiteral("Code"), Ado::adVarWChar, 20, 0, 0}};
    table.rowGenerator = [](qint64 i) { return QVariantList{qint32(i + 1), QStringLiteral("c'%1").arg(i + 1)}; };
    table.generatedRowCount = rowCount;
    source->tables.append(table);
    const QString sourceName = QStringLiteral("refusals-%1").arg(QString::fromLatin1(c.engine));
    MemoryDatabase::publish(sourceName, source);

    PreparingHolder holder;
    Converter conv(holder, holder);
    conv.setEventListener(&holder);
    conv.setDestinationKind(DestinationKind::MySql);
    conv.SourceDB()->open(QStringLiteral("Provider=Tabvault.Memory;Data Source=") + sourceName);
    QString user = qEnvironmentVariable("TABVAULT_TEST_MYSQL_USER");
    QString password = qEnvironmentVariable("TABVAULT_TEST_MYSQL_PASSWORD");
    qint32 port = portText.toInt();
    QString database = QStringLiteral("tv_refusals_%1_%2").arg(QString::fromLatin1(c.engine)).arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(isTrue(conv.OpenDestinationDB(host, user, password, port, database)))
            << holder.messages.join(QLatin1Char('\n')).toStdString();
    conv.createDB(database);
    Connection &server = *conv.DestinationDB();

    QStringList ids;
    for (const qint64 id : refusedIds)
        ids << QString::number(id);
    QString preparation;
    holder.afterCreate = [&] {
        try {
            server.execute(QStringLiteral("ALTER TABLE refusals ENGINE=%1").arg(QString::fromLatin1(c.engine)));
            server.execute(QStringLiteral("CREATE TRIGGER refuse_some BEFORE INSERT ON refusals FOR EACH ROW BEGIN "
                                          "DECLARE message VARCHAR(64); "
                                          "IF NEW.id IN (%1) THEN "
                                          "SET message = CONCAT('refused row ', NEW.id); "
                                          "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = message; "
                                          "END IF; END")
                                   .arg(ids.join(QLatin1Char(','))));
        } catch (const DbError &error) {
            preparation = error.description();
        }
    };
    const qint64 insertsBefore =
            firstValue(server, QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                                              "WHERE VARIABLE_NAME = 'COM_INSERT'")).toLongLong();

    const TableConversionResult result = conv.convertTable(table.name, VbTrue, VbTrue, VbFalse);
    ASSERT_TRUE(preparation.isEmpty()) << preparation.toStdString();
    EXPECT_EQ(firstValue(server, QStringLiteral("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                                "DATABASE() AND TABLE_NAME = 'refusals'")),
              QString::fromLatin1(c.engine));

    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.rowsRead, rowCount);
    EXPECT_EQ(result.statementsRefused, refusedIds.size());
    EXPECT_EQ(result.rowsWritten, rowCount - refusedIds.size());
    EXPECT_EQ(result.firstRefusal, QStringLiteral("refused row 1"));
    // Drop, create, each row, the flush.
    EXPECT_EQ(result.statementsExecuted, 2 + rowCount + 1);
    EXPECT_EQ(holder.reported.size(), 2 + rowCount);

    qint64 expectedSum = 0;
    for (qint64 id = 1; id <= rowCount; ++id)
        expectedSum += refusedIds.contains(id) ? 0 : id;
    EXPECT_EQ(firstValue(server, QStringLiteral("SELECT COUNT(*) FROM refusals")).toLongLong(), rowCount - refusedIds.size());
    EXPECT_EQ(firstValue(server, QStringLiteral("SELECT COUNT(DISTINCT id) FROM refusals")).toLongLong(),
              rowCount - refusedIds.size());
    EXPECT_EQ(firstValue(server, QStringLiteral("SELECT SUM(id) FROM refusals")).toLongLong(), expectedSum);
    EXPECT_EQ(firstValue(server, QStringLiteral("SELECT COUNT(*) FROM refusals WHERE code <> CONCAT('c''', id)")).toLongLong(), 0);
    EXPECT_EQ(firstValue(server, QStringLiteral("SELECT COUNT(*) FROM refusals WHERE id IN (%1)").arg(ids.join(QLatin1Char(','))))
                      .toLongLong(),
              0);

    // Batches where the engine undoes a refused statement whole, else one
    // insert per row: the session's insert count tells which.
    const qint64 inserts =
            firstValue(server, QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                                              "WHERE VARIABLE_NAME = 'COM_INSERT'")).toLongLong() - insertsBefore;
    if (c.batched)
        EXPECT_LT(inserts, rowCount);
    else
        EXPECT_EQ(inserts, rowCount);
    // Batches were spread over the converter's four connections, which stay
    // open on the database for the next table; single rows keep to one.
    EXPECT_EQ(firstValue(server, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = DATABASE()"))
                      .toLongLong(),
              c.batched ? 4 : 1);

    QString drop = QStringLiteral("DROP DATABASE IF EXISTS ") + database;
    conv.ExecuteSQL(drop);
    MemoryDatabase::withdraw(sourceName);
}

INSTANTIATE_TEST_SUITE_P(Engines, MySqlRefusedRows,
                         testing::Values(EngineCase{"InnoDB", true}, EngineCase{"MyISAM", false},
                                         EngineCase{"Aria", false}),
                         [](const testing::TestParamInfo<EngineCase> &info) { return std::string(info.param.engine); });

} // namespace
