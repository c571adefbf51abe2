// Every user table of every Access fixture converted, structure and data,
// into the live MariaDB of the test run through the converter, the Jet
// provider and the MySQL provider; then each destination table read back and
// compared with its source read through the Jet provider: the same rows, every
// value unchanged, the key and every index present.
#include "Fixtures.h"
#include "ReadBack.h"

#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Connection.h"
#include "connectivity/access/DbError.h"
#include "connectivity/access/Recordset.h"
#include "connectivity/access/SourceQuery.h"
#include "converter/Converter.h"

#include <QCoreApplication>
#include <QMap>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <gtest/gtest.h>
#include "RequiredInCi.h"

namespace {

// The test's own quoting, apart from the dialect under test.
QString backquoted(const QString &name)
{
    // A backquote inside the name is doubled, so a`b becomes `a``b` and can't end the quoted name
    // early.
    return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
}

// Makes a MySQL string literal. Backslashes are doubled as well as quotes, because MySQL reads a
// backslash as an escape in its default mode: O'Neil\x becomes 'O''Neil\\x'.
QString literal(const QString &text)
{
    return QLatin1Char('\'')
            + QString(text).replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("''"))
            + QLatin1Char('\'');
}

// Text is found by exclusion: a type that is neither listed here nor binary for ReadBack counts as
// text. A type this switch doesn't know is therefore selected bare by selectExpression, without
// any cast.
bool isText(int type)
{
    switch (type) {
    case Ado::adBoolean:
    case Ado::adSmallInt:
    case Ado::adInteger:
    case Ado::adSingle:
    case Ado::adDouble:
    case Ado::adCurrency:
    case Ado::adDecimal:
    case Ado::adNumeric:
    case Ado::adDate:
    case Ado::adTinyInt:
    case Ado::adUnsignedTinyInt:
    case Ado::adUnsignedSmallInt:
    case Ado::adUnsignedInt:
    case Ado::adBigInt:
    case Ado::adUnsignedBigInt:
        return false;
    default:
        return !ReadBack::isBinary(type);
    }
}

// How a destination column is selected so that its value arrives exactly: a
// single widened on the server (its own text has six digits), binaries in
// hexadecimal, decimals and dates as the server's text.
QString selectExpression(const QString &column, int sourceType)
{
    if (sourceType == Ado::adSingle)
        return QStringLiteral("CAST(%1 AS DOUBLE)").arg(column);
    // A double needs no cast and goes the same way as text. This test comes before the general
    // cast at the end, which would turn the double into the server's own text.
    if (sourceType == Ado::adDouble || isText(sourceType))
        return column;
    if (ReadBack::isBinary(sourceType))
        return QStringLiteral("HEX(%1)").arg(column);
    // A Date/Time keeps milliseconds; the compared text has them only where
    // the value does.
    if (sourceType == Ado::adDate)
        return QStringLiteral("TRIM(TRAILING '.000' FROM CAST(%1 AS CHAR))").arg(column);
    // What remains is booleans, integers, currency and decimals, compared by the digits the server
    // writes.
    return QStringLiteral("CAST(%1 AS CHAR)").arg(column);
}

// "name|non_unique|col1,col2" for every index of the table, the key named PRIMARY.
QStringList sourceIndexes(Connection &source, const QString &table)
{
    // Both maps are keyed by index name. The catalogue has one row for each column of an index, so
    // an index over two columns meets the loop twice and its columns gather in the order the rows
    // come.
    QMap<QString, QString> kinds;
    QMap<QString, QStringList> columns;
    std::unique_ptr<Recordset> catalogue = source.openSchema(Ado::adSchemaIndexes);
    while (!catalogue->eof()) {
        Fields &f = catalogue->fields();
        // The catalogue is opened without a restriction, so rows of other tables are passed over
        // here.
        if (f.item(QStringLiteral("TABLE_NAME")).value().toString() == table) {
            const bool key = f.item(QStringLiteral("PRIMARY_KEY")).value().toBool();
            // MySQL calls the key of every table PRIMARY whatever the source calls it, so the
            // source's own key name is dropped before the comparison.
            const QString name = key ? QStringLiteral("PRIMARY") : f.item(QStringLiteral("INDEX_NAME")).value().toString();
            // The condition groups as (key || unique) ? "0" : "1". The figure is MySQL's
            // NON_UNIQUE, the reverse of the source's UNIQUE: a key or unique index gives 0, a
            // plain one 1.
            kinds[name] = key || f.item(QStringLiteral("UNIQUE")).value().toBool() ? QStringLiteral("0") : QStringLiteral("1");
            // Only the column names are folded to lower case. destinationIndexes folds nothing it
            // reads, so the server's columns must be in lower case and its index names spelled as
            // in the source.
            columns[name] << f.item(QStringLiteral("COLUMN_NAME")).value().toString().toLower();
        }
        catalogue->moveNext();
    }
    catalogue->close();
    QStringList result;
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
        result << it.key() + QLatin1Char('|') + it.value() + QLatin1Char('|') + columns[it.key()].join(QLatin1Char(','));
    // The map's order isn't enough: by name "A" comes before "A B", but as finished text "A B|"
    // comes before "A|". Both lists are sorted as finished text, so they can be compared item by
    // item.
    std::sort(result.begin(), result.end());
    return result;
}

// Gives the same "name|non_unique|columns" lines as sourceIndexes, so that the two lists can be
// compared directly; a key on id reads PRIMARY|0|id on both sides.
QStringList destinationIndexes(Connection &destination, const QString &database, const QString &table)
{
    Recordset rows;
    rows.setCursorLocation(Ado::adUseClient);
    // The server keeps one row for each index column; GROUP_CONCAT folds them into one row for
    // each index, with the columns in index order. Both values go in through a single arg call, so
    // a %2 inside the database name is not taken for a placeholder.
    rows.open(QStringLiteral("SELECT INDEX_NAME, NON_UNIQUE, GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX SEPARATOR ',') "
                             "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = %1 AND TABLE_NAME = %2 "
                             "GROUP BY INDEX_NAME, NON_UNIQUE")
                      .arg(literal(database), literal(table.toLower())),
              destination);
    QStringList result;
    while (!rows.eof()) {
        Fields &f = rows.fields();
        result << f.item(0).value().toString() + QLatin1Char('|') + f.item(1).value().toString() + QLatin1Char('|')
                        + f.item(2).value().toString();
        rows.moveNext();
    }
    rows.close();
    std::sort(result.begin(), result.end());
    return result;
}

// The first rows that differ, for a readable failure.
std::string firstDifferences(const QStringList &expected, const QStringList &actual)
{
    QStringList missing, extra;
    // set_difference needs both lists sorted in the same order. It counts duplicates: a row held
    // twice by the source and once by the destination is reported once as source only.
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    std::string text;
    // At most three rows a side, each cut to 400 characters, with the 0x1f characters made visible
    // as bars.
    for (qsizetype i = 0; i < std::min<qsizetype>(3, missing.size()); ++i)
        text += "\n  source only:      " + missing[i].replace(QChar(0x1f), QStringLiteral(" | ")).left(400).toStdString();
    for (qsizetype i = 0; i < std::min<qsizetype>(3, extra.size()); ++i)
        text += "\n  destination only: " + extra[i].replace(QChar(0x1f), QStringLiteral(" | ")).left(400).toStdString();
    return text;
}

// The parameter is the name of a fixture file, or empty when there are no fixtures.
class MySqlRoundTrip : public testing::TestWithParam<std::string> {};

TEST_P(MySqlRoundTrip, everyTableArrivesWithEveryValueKeyAndIndex)
{
    const QString host = qEnvironmentVariable("TABVAULT_TEST_MYSQL_HOST");
    QString portText = qEnvironmentVariable("TABVAULT_TEST_MYSQL_PORT");
    if (host.isEmpty() || portText.isEmpty())
        TABVAULT_SKIP_UNLESS_CI() << "TABVAULT_TEST_MYSQL_HOST/PORT are not set: run scripts/test.sh, or start a server with "
                        "scripts/mariadb-test-server.sh start DIR and eval its output";
    if (GetParam().empty())
        TABVAULT_SKIP_UNLESS_CI() << "the Access fixtures folder (TABVAULT_FIXTURES_DIR) is absent: " << Fixtures::folder().toStdString();

    const FixtureFile fixture = Fixtures::file(GetParam());
    CollectingHolder holder;
    Converter conv(holder, holder);
    conv.setEventListener(&holder);
    conv.setDestinationKind(DestinationKind::MySql);
    QString password = fixture.password;
    const bool opened = isTrue(conv.OpenSourceDB(fixture.path, password));
    // A fixture marked unreadable must be refused with a message, not silently. The test ends
    // here, before any database is made on the server.
    if (fixture.unreadable) {
        EXPECT_FALSE(opened);
        EXPECT_FALSE(holder.messages.isEmpty());
        return;
    }
    ASSERT_TRUE(opened) << holder.messages.join(QLatin1Char('\n')).toStdString();

    QString user = qEnvironmentVariable("TABVAULT_TEST_MYSQL_USER");
    QString serverPassword = qEnvironmentVariable("TABVAULT_TEST_MYSQL_PASSWORD");
    QString hostName = host;
    qint32 port = portText.toInt();
    // The fixture's name and the process id keep tests that share a server out of each other's
    // databases.
    QString database = QStringLiteral("tv_roundtrip_%1_%2")
                               .arg(QString::fromStdString(Fixtures::testName(GetParam())).toLower())
                               .arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(isTrue(conv.OpenDestinationDB(hostName, user, serverPassword, port, database)))
            << holder.messages.join(QLatin1Char('\n')).toStdString();
    // The drop clears a database left under the same name, so that createDB starts from nothing.
    // The same text serves again at the end.
    QString drop = QStringLiteral("DROP DATABASE IF EXISTS ") + backquoted(database);
    conv.ExecuteSQL(drop);
    conv.createDB(database);
    // The results of the two calls above aren't looked at; a failure in them shows as a message in
    // the holder, so the list must still be empty.
    ASSERT_TRUE(holder.messages.isEmpty()) << holder.messages.join(QLatin1Char('\n')).toStdString();

    QStringList entries;
    conv.GetSourceTables(entries);
    const QStringList tables = Fixtures::tableNames(entries);
    qint64 rowsCompared = 0;
    for (const QString &table : tables) {
        SCOPED_TRACE(GetParam() + ": " + table.toStdString());
        const TableConversionResult result = conv.convertTable(table, VbTrue, VbTrue, VbFalse);
        // These are EXPECTs, so a table that fails is still read back and the tables after it are
        // still converted.
        EXPECT_FALSE(result.failed()) << "refused " << result.statementsRefused << ": "
                                      << result.firstRefusal.toStdString() << " read: " << result.readError.toStdString()
                                      << " value: " << result.firstUnwritableValue.toStdString();
        EXPECT_FALSE(result.flushRefused);

        // The source is read again, apart from the conversion, so the converter's own row counts
        // are checked against a second reading.
        const ReadBack::SourceTable source = ReadBack::readSource(*conv.SourceDB(), table);
        EXPECT_EQ(result.rowsRead, source.rows.size());
        EXPECT_EQ(result.rowsWritten, source.rows.size());
        try {
            // The quoting and the select expressions are passed as functions, which keeps MySQL's
            // syntax in this file and out of the shared reader.
            const QStringList arrived = ReadBack::readDestination(*conv.DestinationDB(), backquoted(table.toLower()), source,
                                                                        selectExpression, backquoted);
            EXPECT_EQ(arrived.size(), source.rows.size());
            // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both whole lists on a
            // failure; firstDifferences prints a few rows instead.
            EXPECT_TRUE(arrived == source.rows) << firstDifferences(source.rows, arrived);
            rowsCompared += arrived.size();
            EXPECT_EQ(destinationIndexes(*conv.DestinationDB(), database, table),
                      sourceIndexes(*conv.SourceDB(), table));
        } catch (const DbError &error) {
            // An error while reading back fails this table only, and the loop goes on to the next.
            ADD_FAILURE() << "reading the destination: " << error.description().toStdString();
        }
    }
    std::cout << "  " << GetParam() << ": " << tables.size() << " tables, " << rowsCompared << " rows compared\n";
    // After any failure in this test the database stays on the server, where its tables can still
    // be looked at.
    if (!HasFailure())
        conv.ExecuteSQL(drop);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MySqlRoundTrip,
                         testing::ValuesIn([] {
                             // An empty list would make no test at all, and the missing fixtures
                             // would go unnoticed. One empty name makes one test, which reports
                             // their absence.
                             std::vector<std::string> names = Fixtures::fileNames();
                             return names.empty() ? std::vector<std::string>{std::string()} : names;
                         }()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             // GoogleTest doesn't accept an empty test name, so the empty
                             // parameter needs a word of its own.
                             return info.param.empty() ? std::string("absent") : Fixtures::testName(info.param);
                         });

} // namespace
