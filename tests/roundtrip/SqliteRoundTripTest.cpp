// Every user table of every Access fixture converted into a new SQLite file
// and read back value by value: the same rows, each value unchanged, each
// kept in the storage class its column's declared type calls for, the key,
// every index and every enforced relationship as a foreign key. The statements the conversion reported, written as a
// script and loaded into a second file with sqlite3, give the same rows and
// indexes as the direct load.
#include "Fixtures.h"
#include "ReadBack.h"

#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Connection.h"
#include "connectivity/access/DbError.h"
#include "converter/Converter.h"
#include "engine/design/DesignCatalogue.h"
#include "engine/design/TableDesign.h"

#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <iostream>
#include <gtest/gtest.h>

namespace {

// Quotes a text for SQLite by doubling each apostrophe: O'Brien becomes 'O''Brien'. The
// replacement works on a copy, since QString::replace changes the string it is called on.
QString literal(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Handed to ReadBack::readDestination as the way to select each column, so that the copy's values
// come back in a form that can be compared with the source's.
QString selectExpression(const QString &column, int sourceType)
{
    // Floating values are read as they are; turning them into text inside SQLite could drop digits
    // the double needs.
    if (sourceType == Ado::adSingle || sourceType == Ado::adDouble)
        return column;
    // Bytes are compared as hex digits, 00FF for the two bytes 0 and 255; a cast to text would
    // take them for characters and could stop at the zero.
    if (ReadBack::isBinary(sourceType))
        return QStringLiteral("hex(%1)").arg(column);
    // The cast brings back the stored characters themselves, so a date or an amount kept as text
    // is not reinterpreted on the way.
    return QStringLiteral("CAST(%1 AS TEXT)").arg(column);
}

// The storage class every value of a column of this source type must have:
// whole numbers and Yes/No as integers, the floating kinds as reals,
// binaries as blobs, and everything whose exact text counts (money,
// decimals, dates, text) as text.
QString storageClass(int sourceType)
{
    switch (sourceType) {
    case Ado::adBoolean:
    case Ado::adSmallInt:
    case Ado::adInteger:
    case Ado::adTinyInt:
    case Ado::adUnsignedTinyInt:
    case Ado::adUnsignedSmallInt:
    case Ado::adUnsignedInt:
    case Ado::adBigInt:
        return QStringLiteral("integer");
    case Ado::adSingle:
    case Ado::adDouble:
        return QStringLiteral("real");
    default:
        // Every type not listed above ends here, adCurrency and adDate among them, and counts as
        // text unless it is binary.
        return ReadBack::isBinary(sourceType) ? QStringLiteral("blob") : QStringLiteral("text");
    }
}

// Gives the primary key and the indexes of a copied table as a sorted list that can be compared
// with ReadBack::sourceIndexes, or with the same list from another SQLite file.
QStringList destinationIndexes(Connection &destination, const QString &table)
{
    const QString name = literal(table.toLower());
    QStringList indexes;
    const QStringList key = ReadBack::rowsOf(
            destination, QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info(%1)"
                                        " WHERE pk > 0 ORDER BY pk)")
                                 .arg(name));
    // group_concat over no rows still returns one row, holding NULL, so a table without a key
    // gives an empty first entry and not an empty list.
    if (!key.isEmpty() && !key.front().isEmpty())
        indexes << QStringLiteral("key|") + key.front();
    // Origin 'c' marks indexes made by CREATE INDEX. Those SQLite makes by itself for a key or a
    // UNIQUE constraint have another origin and are left out, or the key could appear twice. The
    // order by seqno keeps the columns in index order.
    indexes << ReadBack::rowsOf(destination,
                                QStringLiteral("SELECT CASE WHEN il.\"unique\" THEN 'unique' ELSE 'plain' END,"
                                               " (SELECT group_concat(name, ',') FROM (SELECT name FROM"
                                               " pragma_index_info(il.name) ORDER BY seqno))"
                                               " FROM pragma_index_list(%1) il WHERE il.origin = 'c'")
                                        .arg(name));
    // The two catalogues need not list their indexes in the same order; sorting leaves only the
    // contents to compare.
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

// The foreign keys of a table's copy, as ReadBack::sourceForeignKeys gives the source's.
QStringList destinationForeignKeys(Connection &destination, const QString &table)
{
    QStringList keys = ReadBack::rowsOf(
            destination, QStringLiteral("SELECT group_concat(\"from\", ',') || ' -> ' || \"table\" || '(' || "
                                        "group_concat(\"to\", ',') || ')' FROM (SELECT * FROM pragma_foreign_key_list(%1) "
                                        "ORDER BY id, seq) GROUP BY id")
                                 .arg(literal(table.toLower())));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Where the source's key is its AutoNumber alone, the copy's counter must go
// on after the largest key: "column seq max" when it does not, else empty.
QString counterBehindKeys(Connection &source, Connection &destination, const QString &table)
{
    // The key is taken from the copy, and its column is then looked up in the source's design to
    // learn whether it is an AutoNumber.
    const QStringList key = ReadBack::rowsOf(
            destination, QStringLiteral("SELECT name FROM pragma_table_info(%1) WHERE pk > 0").arg(literal(table.toLower())));
    const TableDesign design = DesignCatalogue::read(source, table);
    // The pointer is tested before autoNumber is read. A key of several columns, no key, or a key
    // that is not an AutoNumber has no counter to check and gives the empty string, the same as a
    // correct counter.
    if (key.size() != 1 || !design.column(key.front()) || !design.column(key.front())->autoNumber)
        return QString();
    // sqlite_sequence exists only once the database has an AUTOINCREMENT table, so it is asked
    // only after the tests above.
    const QStringList seq = ReadBack::rowsOf(
            destination, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = %1").arg(literal(table.toLower())));
    // An empty table has no maximum; coalesce makes it 0, which matches the "0" used below when
    // the counter has no row yet.
    const QStringList max = ReadBack::rowsOf(destination, QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2")
                                                                  .arg(ReadBack::doubleQuoted(key.front()), ReadBack::doubleQuoted(table.toLower())));
    const QString counter = seq.isEmpty() ? QStringLiteral("0") : seq.front();
    // Counter and maximum are compared as text. A counter of 9 beside a largest id of 12 gives "id
    // 9 12".
    return counter == max.value(0) ? QString() : key.front() + QLatin1Char(' ') + counter + QLatin1Char(' ') + max.value(0);
}

// The storage classes found in each column that are not the expected one.
QStringList wrongStorage(Connection &destination, const QString &table, const ReadBack::SourceTable &source)
{
    QStringList wrong;
    for (int i = 0; i < source.columns.size(); ++i) {
        const QString column = ReadBack::doubleQuoted(source.columns[i].toLower());
        // SQLite gives a type to each value and not to the column, so one column can hold several.
        // DISTINCT lists each class once, and NULLs are left out because they would report the
        // class "null" whatever the column.
        for (const QString &found :
             ReadBack::rowsOf(destination, QStringLiteral("SELECT DISTINCT typeof(%1) FROM %2 WHERE %1 IS NOT NULL")
                                                   .arg(column, ReadBack::doubleQuoted(table.toLower())))) {
            if (found != storageClass(source.types[i]))
                wrong << source.columns[i] + QStringLiteral(": ") + found;
        }
    }
    return wrong;
}

// Opens a SQLite file on a connection of its own, apart from any Converter; the caller owns it.
// The test uses it for the file that sqlite3 made from the script.
std::unique_ptr<Connection> openFile(const QString &path)
{
    auto connection = std::make_unique<Connection>();
    connection->open(Converter::destinationConnectionText(DestinationKind::Sqlite, path, 0, QString(), QString()));
    return connection;
}

class SqliteRoundTrip : public testing::TestWithParam<std::string> {};

// Converts one fixture, compares the copy with the source table by table, then loads the reported
// statements through sqlite3 and compares that second file with the first. A table's rows are read
// from the source again for each of the two comparisons.
TEST_P(SqliteRoundTrip, everyTableArrivesWithEveryValueKeyAndIndexAndTheScriptLoadsTheSame)
{
    READBACK_REQUIRE(!GetParam().empty(), "the Access fixtures folder is absent: " << Fixtures::folder().toStdString());

    const FixtureFile fixture = Fixtures::file(GetParam());
    CollectingHolder holder;
    Converter conv(holder, holder);
    // The holder gathers the reported statements from here on, and the script is written from
    // them; without this call there would be nothing to load into the second file.
    conv.setEventListener(&holder);
    conv.setDestinationKind(DestinationKind::Sqlite);
    // The design too: NOT NULL, defaults, and the relationships as foreign
    // keys in the create statements.
    conv.setConvertDesign(true);
    QString sourcePassword = fixture.password;
    const bool opened = isTrue(conv.OpenSourceDB(fixture.path, sourcePassword));
    // A fixture marked unreadable passes when it refuses to open; there is nothing further to
    // convert.
    if (fixture.unreadable) {
        EXPECT_FALSE(opened);
        return;
    }
    ASSERT_TRUE(opened) << holder.messages.join(QLatin1Char('\n')).toStdString();

    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("direct.db"));
    const QString scriptPath = folder.filePath(QStringLiteral("script.db"));
    QString none;
    qint32 noPort = 0;
    ASSERT_TRUE(isTrue(conv.OpenDestinationDB(path, none, none, noPort, path)))
            << holder.messages.join(QLatin1Char('\n')).toStdString();
    conv.createDB(path);
    // createDB's result is judged by the messages: one left in the holder means the database was
    // not made as asked.
    ASSERT_TRUE(holder.messages.isEmpty()) << holder.messages.join(QLatin1Char('\n')).toStdString();

    QStringList entries;
    conv.GetSourceTables(entries);
    const QStringList tables = Fixtures::tableNames(entries);
    QMap<QString, QStringList> directRows;
    qint64 rowsCompared = 0;
    for (const QString &table : tables) {
        SCOPED_TRACE(GetParam() + ": " + table.toStdString());
        // The foreign keys can be checked straight after their table, even when the table they
        // point to is converted later: SQLite accepts a reference to a table that does not exist
        // yet.
        const TableConversionResult result = conv.convertTable(table, VbTrue, VbTrue, VbFalse);
        EXPECT_FALSE(result.failed()) << "refused " << result.statementsRefused << ": "
                                      << result.firstRefusal.toStdString() << " read: " << result.readError.toStdString()
                                      << " value: " << result.firstUnwritableValue.toStdString();
        const ReadBack::SourceTable source = ReadBack::readSource(*conv.SourceDB(), table);
        EXPECT_EQ(result.rowsWritten, source.rows.size());
        // Caught for each table, so an error while reading one copy is reported and the remaining
        // tables are still checked.
        try {
            const QStringList arrived =
                    ReadBack::readDestination(*conv.DestinationDB(), ReadBack::doubleQuoted(table.toLower()), source, selectExpression);
            EXPECT_TRUE(arrived == source.rows) << ReadBack::firstDifferences(source.rows, arrived);
            EXPECT_EQ(wrongStorage(*conv.DestinationDB(), table, source), QStringList());
            EXPECT_EQ(destinationIndexes(*conv.DestinationDB(), table), ReadBack::sourceIndexes(*conv.SourceDB(), table));
            EXPECT_EQ(destinationForeignKeys(*conv.DestinationDB(), table), ReadBack::sourceForeignKeys(*conv.SourceDB(), table));
            EXPECT_EQ(counterBehindKeys(*conv.SourceDB(), *conv.DestinationDB(), table), QString());
            // Kept for the comparison with the script's file. A table whose reading threw has no
            // entry, and value() then gives an empty list for it.
            directRows.insert(table, arrived);
            rowsCompared += arrived.size();
        } catch (const DbError &error) {
            ADD_FAILURE() << "reading the destination: " << error.description().toStdString();
        }
    }

    const QString script = folder.filePath(QStringLiteral("dump.sql"));
    ASSERT_TRUE(ReadBack::writeDump(script, holder.reported));
    QProcess sqlite3;
    sqlite3.setStandardInputFile(script);
    // Error output is merged into the normal output, so one read below catches whatever the shell
    // complains of.
    sqlite3.setProcessChannelMode(QProcess::MergedChannels);
    sqlite3.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), scriptPath});
    // The limit is ten minutes. waitForFinished also returns false when the program could not be
    // started, hence the package named in the message.
    ASSERT_TRUE(sqlite3.waitForFinished(600000)) << "sqlite3 (Debian package sqlite3) did not run";
    const QString output = QString::fromUtf8(sqlite3.readAll());
    EXPECT_EQ(sqlite3.exitCode(), 0) << output.toStdString();
    // A script of creates and inserts prints nothing, so any output at all is a complaint about a
    // statement.
    EXPECT_TRUE(output.isEmpty()) << output.toStdString();
    try {
        // Opened only after sqlite3 has ended, when the file holds the whole script.
        const std::unique_ptr<Connection> loaded = openFile(scriptPath);
        for (const QString &table : tables) {
            SCOPED_TRACE(GetParam() + ": script, " + table.toStdString());
            const ReadBack::SourceTable source = ReadBack::readSource(*conv.SourceDB(), table);
            const QStringList fromScript = ReadBack::readDestination(*loaded, ReadBack::doubleQuoted(table.toLower()), source, selectExpression);
            EXPECT_TRUE(fromScript == directRows.value(table))
                    << ReadBack::firstDifferences(directRows.value(table), fromScript);
            EXPECT_EQ(wrongStorage(*loaded, table, source), QStringList());
            // The direct copy is the measure here; its own indexes were compared with the source's
            // in the first loop.
            EXPECT_EQ(destinationIndexes(*loaded, table), destinationIndexes(*conv.DestinationDB(), table));
            EXPECT_EQ(destinationForeignKeys(*loaded, table), destinationForeignKeys(*conv.DestinationDB(), table));
        }
        loaded->close();
    } catch (const DbError &error) {
        ADD_FAILURE() << "reading the script's file: " << error.description().toStdString();
    }
    std::cout << "  " << GetParam() << ": " << tables.size() << " tables, " << rowsCompared << " rows compared\n";
}

// One test for each fixture file. With no fixtures the list holds a single empty name, so the
// suite still has a test that says the folder is absent instead of vanishing from the results.
INSTANTIATE_TEST_SUITE_P(Fixtures, SqliteRoundTrip,
                         testing::ValuesIn([] {
                             std::vector<std::string> names = Fixtures::fileNames();
                             return names.empty() ? std::vector<std::string>{std::string()} : names;
                         }()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             // GoogleTest does not take an empty test name, so the empty parameter
                             // is called "absent".
                             return info.param.empty() ? std::string("absent") : Fixtures::testName(info.param);
                         });

} // namespace
