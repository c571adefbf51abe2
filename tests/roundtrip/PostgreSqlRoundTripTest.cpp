// Every user table of every Access fixture converted into the private
// PostgreSQL of the test run, and read back value by value: the same rows,
// each value unchanged (the bits of every single and double, every byte, the
// exact decimal text), the key, every index and every enforced relationship. The statements the
// conversion reported, written as a script and loaded into a second database
// with psql, give the same rows and indexes as the direct load.
#include "Fixtures.h"
#include "ReadBack.h"

#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Connection.h"
#include "connectivity/access/DbError.h"
#include "connectivity/access/Provider.h"
#include "converter/Converter.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <iostream>
#include <gtest/gtest.h>

namespace {

// Converts each Access fixture twice over: directly through a Converter on the live server, then
// by having psql replay the statements the holder collected in a second database. Both copies are
// read with the same catalogue queries and selectExpression, so their rows, indexes and foreign
// keys compare as plain sorted text. The order is fixed: tables come first, then relationships,
// and the script is written after both so that it carries the foreign keys too. The rows read from
// the direct copy are kept per table as the yardstick for the script's copy. The null pointer ends
// this list, which is handed on without a count.
const char *const serverVariables[] = {"TABVAULT_TEST_PG_HOST", "TABVAULT_TEST_PG_PORT", "TABVAULT_TEST_PG_USER",
                                       "TABVAULT_TEST_PG_PASSWORD", nullptr};

// Each value as the compared text: floating columns as numbers (the server
// writes their shortest exact text), binaries in hexadecimal, Yes/No as 1 or
// 0, everything else as the server's text of it.
QString selectExpression(const QString &column, int sourceType)
{
    // A single widens to a double without loss, so the cast keeps its exact value: the single
    // nearest 0.1 arrives as 0.10000000149011612, while the server's short text of a real would be
    // 0.1.
    switch (sourceType) {
    case Ado::adSingle:
        return QStringLiteral("CAST(%1 AS double precision)").arg(column);
    case Ado::adDouble:
        return column;
    case Ado::adBoolean:
        // PostgreSQL writes a boolean cast straight to text as true or false, hence the step
        // through integer to get 1 or 0.
        return QStringLiteral("CAST(CAST(%1 AS integer) AS text)").arg(column);
    default:
        // encode writes its hex digits in lower case, so the byte 0xAB comes as ab and upper makes
        // it AB.
        return ReadBack::isBinary(sourceType) ? QStringLiteral("upper(encode(%1, 'hex'))").arg(column)
                                    : QStringLiteral("CAST(%1 AS text)").arg(column);
    }
}

QStringList destinationIndexes(Connection &destination, const QString &table)
{
    // indkey holds column numbers in index order, and WITH ORDINALITY numbers them so that
    // string_agg keeps it: an index on (b, a) gives b,a. The primary key is tested first because
    // its index is unique as well. The table name is quoted twice over, as an identifier and then
    // as a string literal, so o'brien becomes '"o''brien"'. For a name the server doesn't know,
    // to_regclass gives null and the list comes back empty.
    QStringList indexes = ReadBack::rowsOf(
            destination,
            QStringLiteral("SELECT CASE WHEN ix.indisprimary THEN 'key' WHEN ix.indisunique THEN 'unique' ELSE 'plain' END,"
                           " (SELECT string_agg(a.attname, ',' ORDER BY k.n) FROM unnest(ix.indkey) WITH ORDINALITY"
                           " AS k(attnum, n) JOIN pg_attribute a ON a.attrelid = ix.indrelid AND a.attnum = k.attnum)"
                           " FROM pg_index ix WHERE ix.indrelid = to_regclass('%1')")
                    .arg(ReadBack::doubleQuoted(table.toLower()).replace(QLatin1Char('\''), QStringLiteral("''"))));
    // The query sets no order, so sorting is what makes two lists comparable.
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

// The foreign keys of a table's copy, as ReadBack::sourceForeignKeys gives the source's.
QStringList destinationForeignKeys(Connection &destination, const QString &table)
{
    // Each foreign key becomes one string such as customerid -> customers(customerid). conkey and
    // confkey pair up by position, so both lists are put together in that order; a key of several
    // columns with its pairs crossed would then show as a difference.
    QStringList keys = ReadBack::rowsOf(
            destination,
            QStringLiteral("SELECT (SELECT string_agg(a.attname, ',' ORDER BY k.n) FROM unnest(c.conkey) WITH ORDINALITY"
                           " AS k(attnum, n) JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = k.attnum)"
                           " || ' -> ' || (SELECT relname FROM pg_class WHERE oid = c.confrelid) || '(' ||"
                           " (SELECT string_agg(a.attname, ',' ORDER BY k.n) FROM unnest(c.confkey) WITH ORDINALITY"
                           " AS k(attnum, n) JOIN pg_attribute a ON a.attrelid = c.confrelid AND a.attnum = k.attnum)"
                           " || ')' FROM pg_constraint c WHERE c.contype = 'f' AND c.conrelid = to_regclass('%1')")
                    .arg(ReadBack::doubleQuoted(table.toLower()).replace(QLatin1Char('\''), QStringLiteral("''"))));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The login is read from the environment each time an object is made, so the test makes one after
// checking that the variables are set.
struct Server
{
    QString host = qEnvironmentVariable("TABVAULT_TEST_PG_HOST");
    // Text that isn't a number gives port 0.
    qint32 port = qEnvironmentVariable("TABVAULT_TEST_PG_PORT").toInt();
    QString user = qEnvironmentVariable("TABVAULT_TEST_PG_USER");
    QString password = qEnvironmentVariable("TABVAULT_TEST_PG_PASSWORD");

    // psql on database with these arguments; the output and errors together.
    int psql(const QString &database, const QStringList &arguments, QString *output) const
    {
        // The password travels in the environment, since psql takes none as an argument and would
        // otherwise prompt for it. The client encoding is fixed to UTF-8 so that the script's
        // letters don't depend on the machine's locale, and so that the output decodes with
        // fromUtf8.
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGPASSWORD"), password);
        environment.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        // -X keeps a user's psqlrc from changing the run, and -q leaves out the informational
        // messages. The caller's arguments follow the connection's.
        process.start(QStringLiteral("psql"),
                      QStringList{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), host,
                                  QStringLiteral("-p"), QString::number(port), QStringLiteral("-U"), user,
                                  QStringLiteral("-d"), database}
                              + arguments);
        // The limit is ten minutes. A psql that can't be started also ends here, with -1 and
        // *output left as it was; a process still running is killed when the QProcess is
        // destroyed.
        if (!process.waitForFinished(600000))
            return -1;
        *output = QString::fromUtf8(process.readAll());
        // A crash counts as -1, so a caller comparing with 0 can't take it for success.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    std::unique_ptr<Connection> open(const QString &database) const
    {
        auto connection = std::make_unique<Connection>();
        connection->open(Converter::destinationConnectionText(DestinationKind::PostgreSql, host, port, user,
                                                              password));
        // The connection text names no database, so the session moves to the wanted one after it
        // is open. The caller owns the connection.
        connection->provider().useDatabase(database);
        return connection;
    }
};

class PostgreSqlRoundTrip : public testing::TestWithParam<std::string> {};

TEST_P(PostgreSqlRoundTrip, everyTableArrivesWithEveryValueKeyAndIndexAndTheScriptLoadsTheSame)
{
    std::string why;
    READBACK_REQUIRE(ReadBack::environmentIsSet(serverVariables, &why), why);
    READBACK_REQUIRE(!GetParam().empty(), "the Access fixtures folder is absent: " << Fixtures::folder().toStdString());

    const FixtureFile fixture = Fixtures::file(GetParam());
    // One object gathers both the messages and the reported statements. It is declared before the
    // converter, so it is destroyed after it and stays valid for the converter's whole life.
    CollectingHolder holder;
    Converter conv(holder, holder);
    conv.setEventListener(&holder);
    conv.setDestinationKind(DestinationKind::PostgreSql);
    // The design too: identity, NOT NULL, defaults, and after the tables the
    // relationships as foreign keys.
    conv.setConvertDesign(true);
    QString sourcePassword = fixture.password;
    const bool opened = isTrue(conv.OpenSourceDB(fixture.path, sourcePassword));
    // For a fixture marked unreadable, failing to open is the expected result, and the test ends
    // before it touches the server.
    if (fixture.unreadable) {
        EXPECT_FALSE(opened);
        return;
    }
    ASSERT_TRUE(opened) << holder.messages.join(QLatin1Char('\n')).toStdString();

    Server server;
    QString host = server.host, user = server.user, password = server.password;
    qint32 port = server.port;
    // The process id keeps runs at the same time apart: process 4321 gets a name ending in _4321.
    // The name is in lower case because it is later used unquoted, and PostgreSQL folds unquoted
    // names to lower case.
    QString database = QStringLiteral("tv_roundtrip_%1_%2")
                               .arg(QString::fromStdString(Fixtures::testName(GetParam())).toLower())
                               .arg(QCoreApplication::applicationPid());
    const QString scriptDatabase = database + QStringLiteral("_script");
    ASSERT_TRUE(isTrue(conv.OpenDestinationDB(host, user, password, port, database)))
            << holder.messages.join(QLatin1Char('\n')).toStdString();
    // Process ids come round again, and a failed run leaves its databases behind. An old one would
    // be kept by createDB with its tables, or would make the CREATE DATABASE for the script fail.
    for (const QString &name : {database, scriptDatabase}) {
        QString drop = QStringLiteral("DROP DATABASE IF EXISTS ") + name;
        conv.ExecuteSQL(drop);
    }
    conv.createDB(database);
    ASSERT_TRUE(holder.messages.isEmpty()) << holder.messages.join(QLatin1Char('\n')).toStdString();
    // A second creation finds the database there and keeps it.
    conv.createDB(database);
    ASSERT_TRUE(holder.messages.isEmpty()) << holder.messages.join(QLatin1Char('\n')).toStdString();

    QStringList entries;
    conv.GetSourceTables(entries);
    const QStringList tables = Fixtures::tableNames(entries);
    QMap<QString, QStringList> directRows;
    qint64 rowsCompared = 0;
    for (const QString &table : tables) {
        SCOPED_TRACE(GetParam() + ": " + table.toStdString());
        const TableConversionResult result = conv.convertTable(table, VbTrue, VbTrue, VbFalse);
        // An EXPECT, so that one failing table doesn't keep the others from being checked.
        EXPECT_FALSE(result.failed()) << "refused " << result.statementsRefused << ": "
                                      << result.firstRefusal.toStdString() << " read: " << result.readError.toStdString()
                                      << " value: " << result.firstUnwritableValue.toStdString();
        // The source's column types also decide how the copy is read, through selectExpression.
        const ReadBack::SourceTable source = ReadBack::readSource(*conv.SourceDB(), table);
        EXPECT_EQ(result.rowsWritten, source.rows.size());
        try {
            const QStringList arrived =
                    ReadBack::readDestination(*conv.DestinationDB(), ReadBack::doubleQuoted(table.toLower()), source, selectExpression);
            EXPECT_TRUE(arrived == source.rows) << ReadBack::firstDifferences(source.rows, arrived);
            EXPECT_EQ(destinationIndexes(*conv.DestinationDB(), table), ReadBack::sourceIndexes(*conv.SourceDB(), table));
            directRows.insert(table, arrived);
            rowsCompared += arrived.size();
        } catch (const DbError &error) {
            ADD_FAILURE() << "reading the destination: " << error.description().toStdString();
        }
    }

    // Relationships of Access's own tables are named as not created; the
    // server refuses none of the others.
    const RelationshipsResult relationships = conv.ConvRelationships(tables, VbFalse);
    // Other reasons for leaving out a relationship are accepted; an entry containing the word
    // refused is not.
    EXPECT_TRUE(relationships.notCreated.filter(QStringLiteral("refused")).isEmpty())
            << relationships.notCreated.join(QLatin1Char('\n')).toStdString();
    // Foreign keys exist only once ConvRelationships has run, so they are compared here and not in
    // the loop over the tables.
    for (const QString &table : tables)
        EXPECT_EQ(destinationForeignKeys(*conv.DestinationDB(), table), ReadBack::sourceForeignKeys(*conv.SourceDB(), table))
                << table.toStdString();

    QTemporaryDir folder;
    const QString script = folder.filePath(QStringLiteral("dump.sql"));
    ASSERT_TRUE(ReadBack::writeDump(script, holder.reported));
    QString output;
    // CREATE DATABASE is sent from the postgres database, since its target doesn't exist yet.
    // template0 allows an encoding that differs from the one of the server's default template.
    ASSERT_EQ(server.psql(QStringLiteral("postgres"),
                          {QStringLiteral("-c"), QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
                                                         .arg(scriptDatabase)},
                          &output),
              0)
            << output.toStdString();
    // Without ON_ERROR_STOP psql would carry on after a failed statement and still exit with 0.
    EXPECT_EQ(server.psql(scriptDatabase, {QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-f"), script},
                          &output),
              0)
            << output.toStdString();
    EXPECT_FALSE(output.contains(QLatin1String("ERROR"))) << output.toStdString();
    try {
        const std::unique_ptr<Connection> loaded = server.open(scriptDatabase);
        for (const QString &table : tables) {
            SCOPED_TRACE(GetParam() + ": script, " + table.toStdString());
            const ReadBack::SourceTable source = ReadBack::readSource(*conv.SourceDB(), table);
            const QStringList fromScript = ReadBack::readDestination(*loaded, ReadBack::doubleQuoted(table.toLower()), source, selectExpression);
            // A table whose direct read failed has no entry and counts as an empty list here.
            EXPECT_TRUE(fromScript == directRows.value(table))
                    << ReadBack::firstDifferences(directRows.value(table), fromScript);
            EXPECT_EQ(destinationIndexes(*loaded, table), destinationIndexes(*conv.DestinationDB(), table));
            EXPECT_EQ(destinationForeignKeys(*loaded, table), destinationForeignKeys(*conv.DestinationDB(), table));
        }
        loaded->close();
    } catch (const DbError &error) {
        ADD_FAILURE() << "reading the script's database: " << error.description().toStdString();
    }
    std::cout << "  " << GetParam() << ": " << tables.size() << " tables, " << rowsCompared << " rows compared\n";

    // After a failure both databases stay on the server. The connection closes first because
    // PostgreSQL refuses to drop a database that is in use.
    if (!HasFailure()) {
        conv.DestinationDB()->close();
        for (const QString &name : {database, scriptDatabase})
            server.psql(QStringLiteral("postgres"), {QStringLiteral("-c"), QStringLiteral("DROP DATABASE IF EXISTS ") + name},
                        &output);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PostgreSqlRoundTrip,
                         testing::ValuesIn([] {
                             // With no fixtures a single empty name stands in, so that one test
                             // still runs and reports the absent folder.
                             std::vector<std::string> names = Fixtures::fileNames();
                             return names.empty() ? std::vector<std::string>{std::string()} : names;
                         }()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             return info.param.empty() ? std::string("absent") : Fixtures::testName(info.param);
                         });

} // namespace
