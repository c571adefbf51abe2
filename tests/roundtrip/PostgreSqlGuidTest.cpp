// A GUID column arrives in PostgreSQL as uuid, each value the same GUID, and
// the verification reads it back in the source's form, so that the table is
// verified rather than found to differ.
#include "Fixtures.h"
#include "ReadBack.h"

#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Connection.h"
#include "converter/Converter.h"
#include "memory/MemoryDatabase.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(PostgreSqlGuid, arrivesAsUuidAndVerifies)
{
    // The null pointer ends the list.
    const char *const variables[] = {"TABVAULT_TEST_PG_HOST", "TABVAULT_TEST_PG_PORT", "TABVAULT_TEST_PG_USER",
                                     "TABVAULT_TEST_PG_PASSWORD", nullptr};
    std::string why;
    READBACK_REQUIRE(ReadBack::environmentIsSet(variables, &why), why);

    auto source = std::make_shared<MemoryDatabase>();
    MemoryTable table;
    table.name = QStringLiteral("Replicas");
    table.columns = {ColumnInfo{QStringLiteral("ID"), Ado::adInteger, 4, 0, 0},
                     ColumnInfo{QStringLiteral("Guid"), Ado::adGUID, 16, 0, 0}};
    // The rows cover an ordinary GUID, a null and the zero GUID; the last two must stay distinct
    // on the server.
    table.rows = {{1, QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}")}, {2, QVariant()},
                  {3, QStringLiteral("{00000000-0000-0000-0000-000000000000}")}};
    source->tables.append(table);
    const QString sourceName = QStringLiteral("guids-%1").arg(QCoreApplication::applicationPid());
    MemoryDatabase::publish(sourceName, source);

    CollectingHolder holder;
    Converter conv(holder, holder);
    conv.setDestinationKind(DestinationKind::PostgreSql);
    conv.SourceDB()->open(QStringLiteral("Provider=Tabvault.Memory;Data Source=") + sourceName);
    QString host = qEnvironmentVariable("TABVAULT_TEST_PG_HOST");
    QString user = qEnvironmentVariable("TABVAULT_TEST_PG_USER");
    QString password = qEnvironmentVariable("TABVAULT_TEST_PG_PASSWORD");
    qint32 port = qEnvironmentVariable("TABVAULT_TEST_PG_PORT").toInt();
    QString database = QStringLiteral("tv_guids_%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(isTrue(conv.OpenDestinationDB(host, user, password, port, database)));
    // The name goes unquoted, which works because it is all lower case: PostgreSQL would fold
    // capitals.
    QString drop = QStringLiteral("DROP DATABASE IF EXISTS ") + database;
    conv.ExecuteSQL(drop);
    conv.createDB(database);
    ASSERT_TRUE(holder.messages.isEmpty()) << holder.messages.join(QLatin1Char('\n')).toStdString();

    const TableConversionResult result = conv.convertTable(table.name, VbTrue, VbTrue, VbFalse);
    EXPECT_FALSE(result.failed()) << result.firstRefusal.toStdString();
    Connection &server = *conv.DestinationDB();
    // The type is checked in the catalogue because the text read below can't by itself prove that
    // the column is a uuid. Names are given in lower case, as the catalogue compares them exactly.
    EXPECT_EQ(ReadBack::rowsOf(server, QStringLiteral("SELECT data_type FROM information_schema.columns "
                                                      "WHERE table_name = 'replicas' AND column_name = 'guid'")),
              QStringList{QStringLiteral("uuid")});
    // PostgreSQL writes a uuid in lower case without braces, so {6F9619FF-...} reads back as
    // 6f9619ff-..., and the null leaves nothing after the bar. The extra parentheses around the
    // list keep its commas from splitting the macro's arguments.
    EXPECT_EQ(ReadBack::rowsOf(server, QStringLiteral("SELECT id, CAST(guid AS text) FROM replicas ORDER BY id")),
              (QStringList{QStringLiteral("1|6f9619ff-8b86-d011-b42d-00c04fc964ff"), QStringLiteral("2|"),
                           QStringLiteral("3|00000000-0000-0000-0000-000000000000")}));
    // The source is compared with the server again here, so it must stay published until this call
    // is done. Braces and capitals that uuid doesn't keep must not count as differences, or rows 1
    // and 3 would fail.
    const TableVerification verification = conv.VerifyTable(table.name);
    EXPECT_EQ(verification.state, TableVerification::State::Verified) << verification.error.toStdString();
    MemoryDatabase::withdraw(sourceName);

    // PostgreSQL won't drop a database that a session is connected to, its own included. The
    // connection is closed and opened again on the postgres database before the drop.
    conv.DestinationDB()->close();
    QString maintenance = QStringLiteral("postgres");
    ASSERT_TRUE(isTrue(conv.OpenDestinationDB(host, user, password, port, maintenance)));
    conv.ExecuteSQL(drop);
}

} // namespace
