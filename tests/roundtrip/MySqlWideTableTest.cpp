// Tables wider than what MariaDB lets a row declare or keep in its page,
// converted into the live MariaDB of the test run: each is created and every
// value arrives, where the plain column types would have been refused.
#include "Fixtures.h"

#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Connection.h"
#include "connectivity/access/Recordset.h"
#include "converter/Converter.h"
#include "memory/MemoryDatabase.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include "RequiredInCi.h"

namespace {

// One table shape: an integer ID followed by a number of text columns, each holding size
// characters.
struct WideCase
{
    // Also used as the table's name, unquoted in the final SELECT, and as the test's name, so it
    // must be a plain identifier.
    const char *name;
    int columns;
    int size;
};

class MySqlWideTable : public testing::TestWithParam<WideCase> {};

TEST_P(MySqlWideTable, isCreatedWithEveryValue)
{
    QString host = qEnvironmentVariable("TABVAULT_TEST_MYSQL_HOST");
    const QString portText = qEnvironmentVariable("TABVAULT_TEST_MYSQL_PORT");
    if (host.isEmpty() || portText.isEmpty())
        TABVAULT_SKIP_UNLESS_CI() << "TABVAULT_TEST_MYSQL_HOST/PORT are not set: run scripts/test.sh, or start a server with "
                        "scripts/mariadb-test-server.sh start DIR and eval its output";

    const WideCase &c = GetParam();
    auto source = std::make_shared<MemoryDatabase>();
    MemoryTable table;
    table.name = QString::fromLatin1(c.name);
    table.columns.append(ColumnInfo{QStringLiteral("ID"), Ado::adInteger, 4, 0, 0});
    QVariantList row{1};
    for (int i = 1; i <= c.columns; ++i) {
        // The column and its value are appended in the same pass, which keeps the row in step with
        // the columns, the ID at index 0. Each character is one code point but two QChars, so a
        // size of 50 gives a QString of length 100.
        table.columns.append(ColumnInfo{QStringLiteral("Column%1").arg(i), Ado::adVarWChar, c.size, 0, 0});
        // Every column full, in characters of four bytes each.
        row.append(QString::fromUtf8("\xF0\x9F\x98\x80").repeated(c.size));
    }
    table.rows.append(row);
    source->tables.append(table);
    source->indexRows.append({table.name, QStringLiteral("PrimaryKey"), true, true, QStringLiteral("ID")});
    // This index covers Column1, so one of the wide texts is an index column too.
    source->indexRows.append({table.name, QStringLiteral("ByFirst"), false, false, QStringLiteral("Column1")});
    const QString sourceName = QStringLiteral("wide-%1").arg(QString::fromLatin1(c.name));
    // Publishing makes the database reachable by name for the open below; it is withdrawn under
    // the same name at the end.
    MemoryDatabase::publish(sourceName, source);

    CollectingHolder holder;
    Converter conv(holder, holder);
    conv.setDestinationKind(DestinationKind::MySql);
    conv.SourceDB()->open(QStringLiteral("Provider=Tabvault.Memory;Data Source=") + sourceName);
    QString user = qEnvironmentVariable("TABVAULT_TEST_MYSQL_USER");
    QString password = qEnvironmentVariable("TABVAULT_TEST_MYSQL_PASSWORD");
    qint32 port = portText.toInt();
    // The name is the same for every case run in one process, so each case must drop its database
    // before the next one begins.
    QString database = QStringLiteral("tv_wide_%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(isTrue(conv.OpenDestinationDB(host, user, password, port, database)))
            << holder.messages.join(QLatin1Char('\n')).toStdString();
    conv.createDB(database);

    const TableConversionResult result = conv.convertTable(table.name, VbTrue, VbTrue, VbFalse);
    EXPECT_FALSE(result.failed()) << result.firstRefusal.toStdString();
    EXPECT_EQ(result.rowsWritten, 1);

    Recordset arrived;
    // The columns are compared by position, so the destination must keep the source's column
    // order.
    arrived.open(QStringLiteral("SELECT * FROM ") + table.name.toLower(), *conv.DestinationDB());
    // Stops the test when no row arrived, since the loop below reads the current row.
    ASSERT_FALSE(arrived.eof());
    for (int i = 0; i < row.size(); ++i)
        EXPECT_EQ(arrived.fields().item(i).value().toString(), row[i].toString()) << "column " << i;
    arrived.close();

    QString drop = QStringLiteral("DROP DATABASE IF EXISTS ") + database;
    conv.ExecuteSQL(drop);
    MemoryDatabase::withdraw(sourceName);
}

// Columns times size times four bytes gives 17,800, 8,200, 204,000 and 10,080 bytes of text. Only
// the third is beyond the 65,535 bytes MariaDB lets a row declare, but all four exceed 8,192, half
// of a 16 KB InnoDB page, which is more than a row may keep there.
INSTANTIATE_TEST_SUITE_P(Tables, MySqlWideTable,
                         testing::Values(WideCase{"manyShortTexts", 89, 50}, WideCase{"fewerShortTexts", 41, 50},
                                         WideCase{"manyLongTexts", 200, 255}, WideCase{"textsJustInPage", 40, 63}),
                         [](const testing::TestParamInfo<WideCase> &info) { return std::string(info.param.name); });

} // namespace
