/*
 * Runs Connection and Recordset over tables held in memory, so that the cursor and the field
 * lookup are checked without a server or a file. The fixture publishes its tables under a name,
 * opens a connection whose Data Source is that name, and withdraws the name after each test. The
 * last test opens its own connection, since there the opening is meant to fail.
 */
#include "connectivity/access/Connection.h"
#include "connectivity/access/DbError.h"
#include "connectivity/access/Recordset.h"
#include "memory/MemoryDatabase.h"

#include <gtest/gtest.h>

namespace {

class RecordsetOverMemory : public testing::Test
{
protected:
    void SetUp() override
    {
        auto db = std::make_shared<MemoryDatabase>();
        MemoryTable t;
        t.name = QStringLiteral("T");
        t.columns = {ColumnInfo{QStringLiteral("ID"), Ado::adInteger, 4},
                     ColumnInfo{QStringLiteral("Name"), Ado::adVarWChar, 50}};
        t.rows = {{1, QStringLiteral("a")}, {2, QVariant()}};
        MemoryTable empty;
        empty.name = QStringLiteral("Empty");
        empty.columns = {ColumnInfo{QStringLiteral("ID"), Ado::adInteger, 4}};
        db->tables = {t, empty};
        MemoryDatabase::publish(QStringLiteral("recordset"), db);
        connection.open(QStringLiteral("Provider=Tabvault.Memory;Data Source=recordset"));
    }
    void TearDown() override { MemoryDatabase::withdraw(QStringLiteral("recordset")); }

    Connection connection;
};

TEST_F(RecordsetOverMemory, walksRowsFromFirstToEof)
{
    Recordset rows;
    rows.open(QStringLiteral("select * from [T]"), connection);
    EXPECT_EQ(rows.recordCount(), 2);
    EXPECT_FALSE(rows.bof());
    EXPECT_FALSE(rows.eof());
    // Names match in any case, and indexes count from 0: "id" finds ID, and item(1) is Name.
    EXPECT_EQ(rows.fields().item(QStringLiteral("id")).value().toInt(), 1);
    EXPECT_EQ(rows.fields().item(1).value().toString(), QStringLiteral("a"));
    rows.moveNext();
    EXPECT_TRUE(rows.fields().item(QStringLiteral("NAME")).isNull());
    rows.moveNext();
    EXPECT_TRUE(rows.eof());
    // Two moves bring a recordset of two rows to its end; the third has no row to leave and
    // throws.
    EXPECT_THROW(rows.moveNext(), DbError);
    rows.close();
    EXPECT_THROW(rows.eof(), DbError);
}

TEST_F(RecordsetOverMemory, emptyResultIsBothBofAndEof)
{
    Recordset rows;
    rows.open(QStringLiteral("select * from [Empty]"), connection);
    EXPECT_TRUE(rows.bof());
    EXPECT_TRUE(rows.eof());
    EXPECT_EQ(rows.recordCount(), 0);
    // The columns are known even where there is no row to read them from.
    EXPECT_EQ(rows.fields().count(), 1);
}

TEST_F(RecordsetOverMemory, unknownFieldNameIsAnError)
{
    Recordset rows;
    rows.open(QStringLiteral("select * from [T]"), connection);
    EXPECT_THROW(rows.fields().item(QStringLiteral("nope")), DbError);
    // Two columns have the indexes 0 and 1, so 2 is the first one past the end.
    EXPECT_THROW(rows.fields().item(2), DbError);
}

TEST(ConnectionState, unknownProviderLeavesItClosed)
{
    Connection connection;
    EXPECT_THROW(connection.open(QStringLiteral("Provider=Nobody;Data Source=x")), DbError);
    EXPECT_EQ(connection.state(), Ado::adStateClosed);
    EXPECT_THROW(connection.execute(QStringLiteral("select 1")), DbError);
}

} // namespace
