// The newer column kinds of the fixtures' kinds/ folder through `tabvault
// convert`, into the test run's MariaDB and into a SQL Server script: each
// value checked against what an independent reader gives (the fixtures'
// README), and the log naming what it must.
#include "MariaDbClient.h"
#include "TabvaultProcess.h"
#include "tsqlcheck/TsqlCheck.h"

#include "RequiredInCi.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One cell and what it must be in both destinations. A sqlServer text that starts with 0x also
// marks the column as binary, and the MariaDB test then asks for HEX() instead of a cast. The two
// texts may differ by what each destination keeps: WeeklySalary is 19230.769230769200000000 in one
// and '19230.7692307692' in the other.
struct ValueCase
{
    // Written as in Access; both tests lower its case before they look the column up.
    const char *column;
    const char *key;          // the value of the table's key column ID in the row
    const char *mariaDb;      // CAST(column AS CHAR), HEX() for binaries; "NULL" for Null
    const char *sqlServer;    // the literal in the row's insert statement
};

// What is expected of one fixture file. Both tests read the same entry, so a new file needs its
// values for MariaDB and for SQL Server.
struct KindsFile
{
    const char *file;
    const char *table;
    int exitCode;                       // 0: every table converted
    // Parts of the log, looked up as substrings: an entry may stop before the end of its line, as
    // the one for UnknownFix does.
    std::vector<const char *> logHas;   // in the log of both runs
    std::vector<ValueCase> values;
};

// Where a destination keeps fewer digits, the expected text shows how they go. DateExt of row 6
// has seven decimals in SQL Server, .3456789, and six in MariaDB, .345679: rounded, not cut off,
// which would give .345678. In calcFieldTestV2010 the row with key 4 is checked besides row 1,
// because the definition counts only 3 rows and a copy that went by it could stop short.
const KindsFile kindsFiles[] = {
        {"kinds/calcFieldTestV2010.accdb",
         "Table1",
         0,
         {"Table 'Table1': warning: its definition counts 3 rows, but it holds 4, all of them copied",
          "Table 'Table1': warning: column 'LastFirst' is calculated by Access ([LastName] & \", \" & [FirstName]): "
          "its values are copied as Access last computed them, and the destination does not compute them again",
          "Table 'Table1' was successed converted"},
         {{"LastFirst", "1", "Wayne, Bruce", "N'Wayne, Bruce'"},
          {"SalaryTest", "1", "1000000.0000", "'1000000.0000'"},
          {"MonthlySalary", "1", "83333.3333", "'83333.3333'"},
          {"WeeklySalary", "1", "19230.769230769200000000", "'19230.7692307692'"},
          {"IsRich", "1", "1", "'1'"},
          {"BoolTest", "1", "1", "'1'"},
          {"DecimalTest", "1", "50.325000000000000000", "'50.325000'"},
          {"BigNumTest", "1", "56505085819.424791296572280180", "'56505085819.424791296572280180'"},
          {"AllNames", "1", "Wayne, Bruce=Wayne, Bruce", "N'Wayne, Bruce=Wayne, Bruce'"},
          {"LastFirstLen", "1", "12", "'12'"},
          {"LastFirst", "4", "User, Test", "N'User, Test'"},
          {"City", "4", "Hockessin", "N'Hockessin'"}}},
        {"kinds/extDateTestV2019.accdb",
         "Table1",
         0,
         {"Table 'Table1' was successed converted"},
         {{"DateExt", "1", "2020-06-17 00:00:00.000000", "'2020-06-17 00:00:00.0000000'"},
          {"DateExt", "3", "2021-06-14 12:45:00.000000", "'2021-06-14 12:45:00.0000000'"},
          {"DateExt", "4", "2021-06-14 01:45:00.000000", "'2021-06-14 01:45:00.0000000'"},
          {"DateExt", "5", "NULL", "NULL"},
          {"DateExt", "6", "2021-06-14 22:45:12.345679", "'2021-06-14 22:45:12.3456789'"},
          {"DateExt", "7", "1765-06-14 12:45:00.000000", "'1765-06-14 12:45:00.0000000'"},
          {"DateExt", "8", "0100-06-14 12:45:00.123457", "'0100-06-14 12:45:00.1234567'"},
          {"DateExt", "9", "1265-06-14 12:45:00.000000", "'1265-06-14 12:45:00.0000000'"},
          {"DateNormal", "3", "2021-06-14 12:45:00.000", "'2021-06-14 12:45:00'"}}},
        {"kinds/unsupportedFieldsTestV2007.accdb",
         "Test",
         0,
         {"Table 'Test': warning: column 'UnknownVar' has a column type (0x46) this reader does not know: its stored "
          "bytes are copied as they are into a binary column",
          "Table 'Test': warning: column 'UnknownFix' has a column type (0x47) this reader does not know"},
         {{"UnknownVar", "1", "FFFE736F6D6564617461", "0xFFFE736F6D6564617461"},
          {"UnknownFix", "1", "37000000", "0x37000000"}}},
};

// Holds the checks the two tests share. Each test runs once for each entry of kindsFiles, with its
// own folder, and GetParam() gives the entry.
class ColumnKinds : public testing::TestWithParam<KindsFile>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        file = TabvaultProcess::fixture(QString::fromLatin1(GetParam().file));
        if (!QFile::exists(file)) {
            TABVAULT_SKIP_UNLESS_CI() << "fixture missing: " << file.toStdString();
        }
    }

    // The same log lines are expected whatever the destination, so both tests call this straight
    // after their run. It uses EXPECT throughout: a missing line is reported with the whole log,
    // and the values are still compared afterwards.
    void expectLog(const TabvaultResult &result) const
    {
        EXPECT_FALSE(result.crashed);
        EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.out.toStdString() << result.err.toStdString();
        for (const char *line : GetParam().logHas)
            EXPECT_TRUE(result.out.contains(QString::fromUtf8(line))) << line << "\nin:\n" << result.out.toStdString();
    }

    QTemporaryDir folder;
    QString file;
};

// Takes the script apart instead of comparing it whole. The Create table line gives the order of
// the columns, the key finds the insert line of the row, and the literal at the column's place in
// that line is compared with the expected one.
TEST_P(ColumnKinds, sqlServerScriptHoldsEveryValue)
{
    const QString dump = folder.filePath(QStringLiteral("mssql.sql"));
    const TabvaultResult result = TabvaultProcess::run(
            {QStringLiteral("convert"), file, QStringLiteral("--dump"), dump, QStringLiteral("--dialect"),
             QStringLiteral("mssql")});
    expectLog(result);
    QFile script(dump);
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(script.readAll()).split(QStringLiteral("\r\n"));
    // The script writes table and column names in lower case, so the names from the case are
    // lowered before the search.
    const QString table = QString::fromLatin1(GetParam().table).toLower();
    QStringList columns;
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("Create table %1(").arg(table))) {
            // Keeps what follows the first parenthesis, later parentheses included, and takes off
            // the three characters that end the statement.
            const QString inner = line.section(u'(', 1).chopped(3);
            // The definitions are split at a comma with blanks around it, so a comma inside a
            // type, as in (28,18), does not split one. The first word of each piece is the
            // column's name.
            for (const QString &definition : inner.split(QStringLiteral(" , ")))
                columns << definition.trimmed().section(u' ', 0, 0);
        }
    }
    // Without any columns each value below would fail at its lookup; this stops once, at the
    // cause.
    ASSERT_FALSE(columns.isEmpty());
    for (const ValueCase &value : GetParam().values) {
        SCOPED_TRACE(std::string(value.column) + " of row " + value.key);
        const qsizetype position = columns.indexOf(QString::fromLatin1(value.column).toLower());
        // indexOf gives -1 for a column the table was not created with, and the walk over the
        // literals below needs a real position.
        ASSERT_GE(position, 0);
        // A table with an AutoNumber lists its columns before its values.
        const QString start = QStringLiteral("Insert into %1 ").arg(table);
        // The row is found by its key, which must be the first value of the insert. The closing
        // quote and the comma belong to the search: "values('1'," does not match a row that starts
        // with "values('10',". The part "values(" is the 7 characters skipped further down to
        // reach the first literal.
        const QString values = QStringLiteral("values('%1',").arg(QLatin1String(value.key));
        const auto row = std::find_if(lines.cbegin(), lines.cend(), [&](const QString &l) {
            return l.startsWith(start) && l.contains(values);
        });
        // The iterator is dereferenced from here on, so a row that was not found has to end the
        // test.
        ASSERT_NE(row, lines.cend());
        // The fixtures' values hold no comma, so the literals split at commas.
        const QStringList literals = row->mid(row->indexOf(values) + 7).chopped(2).split(u',');
        const QString expected = QString::fromUtf8(value.sqlServer);
        // Stays empty if the row has fewer literals than the column's position, and the comparison
        // then fails.
        QString found;
        // Here i counts the pieces of the split and column the literals they make up; a text with
        // commas moves i further than column. N'Wayne, Bruce' comes as "N'Wayne" and " Bruce'":
        // the first piece has one quote, an odd number, so the next is joined to it with its
        // comma, and with two quotes the literal is complete. A doubled quote inside a text adds
        // two and leaves odd or even as it was.
        for (qsizetype i = 0, column = 0; i < literals.size() && column <= position; ++i, ++column) {
            QString literal = literals[i];
            // A text literal with commas in it spans pieces.
            while ((literal.startsWith(QLatin1String("N'")) || literal.startsWith(u'\''))
                   && (literal.count(u'\'') % 2) != 0 && i + 1 < literals.size())
                literal += u',' + literals[++i];
            if (column == position)
                found = literal;
        }
        EXPECT_EQ(found, expected) << row->toStdString();
    }
}

// Converts the file once into a database of its own and then asks the server for each expected
// value by the row's key. The values are compared as the server writes them, so the type of the
// created column has its part in the result.
TEST_P(ColumnKinds, mariaDbHoldsEveryValue)
{
    const std::optional<MariaDbClient> server = MariaDbClient::fromEnvironment();
    if (!server) {
        TABVAULT_SKIP_UNLESS_CI() << MariaDbClient::skipReason().toStdString();
    }
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TABVAULT_SERVER_PASSWORD"), server->password);
    const QString database = MariaDbClient::uniqueDatabase(QStringLiteral("kinds"));
    const TabvaultResult result = TabvaultProcess::run(
            {QStringLiteral("convert"), file, QStringLiteral("--server"), server->serverArgument(database)},
            environment);
    expectLog(result);
    const QString table = MariaDbClient::identifier(QString::fromLatin1(GetParam().table).toLower());
    for (const ValueCase &value : GetParam().values) {
        SCOPED_TRACE(std::string(value.column) + " of row " + value.key);
        const QString column = MariaDbClient::identifier(QString::fromLatin1(value.column).toLower());
        // The expected SQL Server literal tells the kind of the column, so the case needs no field
        // of its own for it.
        const bool binary = QByteArray(value.sqlServer).startsWith("0x");
        QString error;
        // HEX() gives the stored bytes as readable digits, the form the expected texts have
        // without their 0x. The cast leaves the formatting of numbers and times to the server,
        // with the decimals its column keeps.
        const QStringList rows = server->query(
                QStringLiteral("SELECT %1 FROM %2.%3 WHERE id = %4")
                        .arg(binary ? QStringLiteral("HEX(%1)").arg(column) : QStringLiteral("CAST(%1 AS CHAR)").arg(column),
                             MariaDbClient::identifier(database), table, QLatin1String(value.key)),
                &error);
        // The query must give exactly one row. None would mean that the query failed or the key is
        // not there, and front() below needs an element.
        ASSERT_EQ(rows.size(), 1) << error.toStdString();
        EXPECT_EQ(rows.front().toStdString(), value.mariaDb);
    }
    server->query(QStringLiteral("DROP DATABASE %1").arg(MariaDbClient::identifier(database)));
}

// The names come from the files, so a failing test says which fixture it ran on.
INSTANTIATE_TEST_SUITE_P(KindsFiles, ColumnKinds, testing::ValuesIn(kindsFiles),
                         [](const testing::TestParamInfo<KindsFile> &info) {
                             // baseName drops the folder and the ending, giving calcFieldTestV2010
                             // for instance. gtest takes letters, digits and underscores in such a
                             // name and wants each one once, so a fixture with a hyphen in its
                             // name could not be added without changing this.
                             std::string name = QFileInfo(QString::fromLatin1(info.param.file)).baseName().toStdString();
                             return name;
                         });

// libmdb gives some indexes of these files without their columns (where the
// definition numbers its indexes past a deleted one): they are read from the
// table's definition, so that every key and index arrives.
TEST(IndexProperties, indexesLibmdbGivesWithoutColumnsArriveWhole)
{
    // The statements as the script must hold them. A unique index carries a condition for each of
    // its columns, data1 and data2 alike: it leaves rows with a Null out, where SQL Server would
    // otherwise take Nulls as equal and refuse the second such row. DataIndex may appear on
    // several tables, since SQL Server wants index names unique only within a table.
    const struct { const char *file; std::vector<const char *> statements; } cases[] = {
            {"kinds/testIndexPropertiesV2000.mdb",
             {"ALTER TABLE tableignorenulls2 ADD PRIMARY KEY (row);",
              "CREATE INDEX DataIndex ON tableignorenulls2(data1,data2);",
              "ALTER TABLE tableunique1_temp ADD PRIMARY KEY (row);",
              "CREATE UNIQUE INDEX DataIndex ON tableunique1_temp(data) WHERE data IS NOT NULL;",
              "ALTER TABLE tableunique2_temp ADD PRIMARY KEY (row);",
              "CREATE UNIQUE INDEX DataIndex ON tableunique2_temp(data1,data2) WHERE data1 IS NOT NULL AND data2 IS NOT NULL;",
              "ALTER TABLE tableignorenulls2_temp ADD PRIMARY KEY (row);",
              "CREATE INDEX DataIndex ON tableignorenulls2_temp(data1,data2);"}},
            {"delColTestV2000.mdb", {"CREATE INDEX id ON table1(id);", "CREATE INDEX id2 ON table1(id2);"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = TabvaultProcess::fixture(QString::fromLatin1(c.file));
        if (!QFile::exists(file)) {
            TABVAULT_SKIP_UNLESS_CI() << "fixture missing: " << file.toStdString();
        }
        QTemporaryDir folder;
        const QString dump = folder.filePath(QStringLiteral("mssql.sql"));
        // No --dialect is given, so the script is in the program's default one.
        const TabvaultResult result =
                TabvaultProcess::run({QStringLiteral("convert"), file, QStringLiteral("--dump"), dump});
        EXPECT_EQ(result.exitCode, 0) << result.out.toStdString();
        QFile script(dump);
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(script.readAll()).split(QStringLiteral("\r\n"));
        // The list is searched for whole lines, so a statement with a column missing or with
        // anything added does not match. Each missing statement is reported, not just the first.
        for (const char *statement : c.statements)
            EXPECT_TRUE(lines.contains(QString::fromLatin1(statement))) << statement;
    }
}

// A file whose catalogue lost some objects still gives every table it lists
// that reads: those are converted, the damage is said in the log and on
// stderr, and the status is 1 (something was saved, not everything).
TEST(DamagedSource, everyTableThatReadsIsSavedAndTheDamageIsSaid)
{
    const QString original = TabvaultProcess::fixture(QStringLiteral("nwind.mdb"));
    QFile source(original);
    if (!source.open(QIODevice::ReadOnly)) {
        TABVAULT_SKIP_UNLESS_CI() << "fixture missing: " << original.toStdString();
    }
    QByteArray bytes = source.readAll();
    // Page 22, counted from 0, is the 2048 bytes from 45056 to 47103. They are overwritten in
    // place with as many zeros, so the length of the file and the place of each later page stay as
    // they were. Only the copy in memory is changed, not the fixture.
    bytes.replace(2048 * 22, 2048, QByteArray(2048, '\0'));   // a page of the catalogue's rows
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("damaged.mdb"));
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(bytes);
    // Closing writes out what QFile still buffers; the converter is another process and must find
    // the whole file.
    damaged.close();
    const QString dump = folder.filePath(QStringLiteral("out.sql"));
    const TabvaultResult result = TabvaultProcess::run({QStringLiteral("convert"), file, QStringLiteral("--dump"), dump});
    EXPECT_EQ(result.exitCode, 1) << result.out.toStdString() << result.err.toStdString();
    // The text stops before the number of objects found, which is therefore left open. The 106
    // belongs to this fixture.
    const QString damage = QStringLiteral("The database '%1' is damaged: its catalogue should list 106 objects, but only ")
                                   .arg(file);
    EXPECT_TRUE(result.err.contains(damage)) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(damage)) << result.out.toStdString();
    // At least one table must come through; how many do is not fixed here.
    EXPECT_GE(result.out.count(QStringLiteral("' was successed converted")), 1) << result.out.toStdString();
    QFile script(dump);
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    // Looks for rows in the script, since a log that reports success and a script of bare
    // definitions would not show that data was saved.
    EXPECT_TRUE(script.readAll().contains("Insert into "));
}

// An Access 97 file whose text is in another code page than its header says:
// --source-codepage names it; bytes the named code page has no character for
// fail the table instead of arriving as replacement characters; a name that
// is no code page is refused before anything starts.
TEST(SourceCodePage, namesTheCodePageOfAnAccess97FilesText)
{
    const QString original = TabvaultProcess::fixture(QStringLiteral("testV1997.mdb"));
    QFile source(original);
    if (!source.open(QIODevice::ReadOnly)) {
        TABVAULT_SKIP_UNLESS_CI() << "fixture missing: " << original.toStdString();
    }
    const QByteArray bytes = source.readAll();
    // The place in the file where a known text is stored, one byte to a character. The variants
    // below are made by writing other bytes over it.
    const qsizetype at = bytes.indexOf("hijklmnop");
    // indexOf gives -1 if the text is not there, and nothing could then be replaced at that
    // position.
    ASSERT_GT(at, 0);
    QTemporaryDir folder;
    // Writes a copy of the source with the given bytes at the known place. As many bytes are taken
    // out as are put in, so nothing behind them moves: nine bytes cover the whole of "hijklmnop",
    // eight leave its last letter standing. The QFile is closed when the lambda returns, so the
    // bytes are on disk before a run reads them.
    const auto fileWith = [&](const char *name, const QByteArray &text) {
        QByteArray changed = bytes;
        changed.replace(at, text.size(), text);
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(changed);
        return path;
    };
    // "Москва-юг" in code page 1251; and bytes code page 1253 has no character for.
    const QString cyrillic = fileWith("cyrillic.mdb", QByteArray::fromHex("cceef1eae2e02dfee3"));
    const QString unmapped = fileWith("unmapped.mdb", QByteArray::fromHex("41d2ff4243444546"));
    // Runs one conversion and gives back its script, or an empty text where none was written; the
    // run's exit code and output go to result.
    const auto scriptOf = [&](const QString &file, const QStringList &extra, TabvaultResult *result) {
        const QString dump = folder.filePath(QStringLiteral("out.sql"));
        // The runs share one script path. Without this, the script of an earlier run could pass
        // for the output of one that wrote nothing.
        QFile::remove(dump);
        *result = TabvaultProcess::run(QStringList{QStringLiteral("convert"), file, QStringLiteral("--dump"), dump} + extra);
        QFile script(dump);
        return script.open(QIODevice::ReadOnly) ? QString::fromUtf8(script.readAll()) : QString();
    };
    struct Case { QString file; QStringList options; int exitCode; const char *scriptHas; const char *logHas; };
    // The same Cyrillic file runs three times: with the code page as a number, as a name joined by
    // "=", and without the option. The last one still ends with 0, since the bytes have characters
    // in the code page then used, only other ones: the text arrives as 'Ìîñêâà-þã'. The unmapped
    // file ends with 1, because its table fails.
    const Case cases[] = {
            {cyrillic, {QStringLiteral("--source-codepage"), QStringLiteral("1251")}, 0, "N'Москва-юг'", "was successed converted"},
            {cyrillic, {QStringLiteral("--source-codepage=windows-1251")}, 0, "N'Москва-юг'", ""},
            {cyrillic, {}, 0, "N'Ìîñêâà-þã'", ""},
            {unmapped, {QStringLiteral("--source-codepage"), QStringLiteral("cp1253")}, 1, "",
             "holds bytes that code page 1253 has no character for"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        TabvaultResult result;
        const QString script = scriptOf(c.file, c.options, &result);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.out.toStdString() << result.err.toStdString();
        EXPECT_TRUE(script.contains(QString::fromUtf8(c.scriptHas))) << script.toStdString();
        EXPECT_TRUE(result.out.contains(QString::fromUtf8(c.logHas))) << result.out.toStdString();
    }
    // A word, zero, a number beyond 65535 and a prefix without its number. They end with 2, which
    // sets a refused option apart from the 1 of a run that lost a table.
    for (const char *wrong : {"cyrillic", "0", "70000", "cp"}) {
        TabvaultResult result;
        // The script is not looked at; the exit code and the message on stderr decide.
        scriptOf(cyrillic, {QStringLiteral("--source-codepage"), QString::fromLatin1(wrong)}, &result);
        EXPECT_EQ(result.exitCode, 2) << wrong;
        EXPECT_TRUE(result.err.contains(QStringLiteral("--source-codepage '%1' is no Windows code page").arg(QLatin1String(wrong))))
                << result.err.toStdString();
    }
}

// Multi-value, attachment and version-history columns: the parent keeps each
// row's key, and each column's content arrives as a table of its own named
// after the table and the column, keyed, with the parent's key; attachments
// as their files' bytes, expanded where Access compressed them.
TEST(ComplexColumns, eachColumnsContentArrivesAsATableOfItsOwn)
{
    const QString file = TabvaultProcess::fixture(QStringLiteral("kinds/complexDataTestV2010.accdb"));
    if (!QFile::exists(file)) {
        TABVAULT_SKIP_UNLESS_CI() << "fixture missing: " << file.toStdString();
    }
    const std::optional<MariaDbClient> server = MariaDbClient::fromEnvironment();
    if (!server) {
        TABVAULT_SKIP_UNLESS_CI() << MariaDbClient::skipReason().toStdString();
    }
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TABVAULT_SERVER_PASSWORD"), server->password);
    const QString database = MariaDbClient::uniqueDatabase(QStringLiteral("complex"));
    const TabvaultResult result = TabvaultProcess::run(
            {QStringLiteral("convert"), file, QStringLiteral("--server"), server->serverArgument(database)},
            environment);
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    // The parent's own line is a warning, not a failure: its column holds keys instead of the
    // values, and the text names the table where those are. The other lines confirm that each
    // content table was converted as a table in its own right.
    for (const char *line :
         {"Table 'Table1': warning: column 'multi-value-data' keeps the key of each row's values, which are in the "
          "table 'Table1_multi-value-data' by this key",
          "Table 'Table1_multi-value-data' was successed converted", "Table 'Table1_attach-data' was successed converted",
          "Table 'Table1_VersionHistory_F5F8918F-0A3F-4DA9-AE71-184EE5012880' was successed converted"})
        EXPECT_TRUE(result.out.contains(QString::fromUtf8(line))) << line << "\n" << result.out.toStdString();

    // The name quoted as an identifier, for %1. The last query compares the schema's name as a
    // string and takes the bare name through %2.
    const QString db = MariaDbClient::identifier(database);
    // Each query gives one row with one column, so that the answer compares as a text;
    // GROUP_CONCAT folds several rows into one, sorted where there can be more than one. The inner
    // SELECT takes the key out of the parent's column, and the outer one finds the content by it:
    // row2 leads to value1 and value4. The last query counts primary keys on tables named table1_
    // and something more: STATISTICS has a row for each indexed column, so 3 means one-column keys
    // on the three content tables.
    const struct { const char *query; const char *answer; } cases[] = {
            {"SELECT GROUP_CONCAT(value ORDER BY value) FROM %1.`table1_multi-value-data` WHERE `multi-value-data` = "
             "(SELECT `multi-value-data` FROM %1.table1 WHERE id = 'row2')", "value1,value4"},
            {"SELECT GROUP_CONCAT(value ORDER BY value) FROM %1.`table1_multi-value-data` WHERE `multi-value-data` = "
             "(SELECT `multi-value-data` FROM %1.table1 WHERE id = 'row3')", "value1,value2,value3,value4"},
            {"SELECT GROUP_CONCAT(filename ORDER BY filename) FROM %1.`table1_attach-data` WHERE `attach-data` = "
             "(SELECT `attach-data` FROM %1.table1 WHERE id = 'row2')", "test_data.txt,test_data2.txt"},
            {"SELECT GROUP_CONCAT(CONCAT(filename, ':', filetype, ':', filedata)) FROM %1.`table1_attach-data` "
             "WHERE `attach-data` = (SELECT `attach-data` FROM %1.table1 WHERE id = 'row4')",
             "test_data2.txt:txt:this is some more test data for attachment."},
            {"SELECT filedata FROM %1.`table1_attach-data` WHERE filename = 'test_data.txt'",
             "this is some test data for attachment."},
            {"SELECT GROUP_CONCAT(`append-memo-data` ORDER BY `modified_f9b5e312-4155-4c59-9aae-391c1b295827`) "
             "FROM %1.`table1_versionhistory_f5f8918f-0a3f-4da9-ae71-184ee5012880` WHERE "
             "`versionhistory_f5f8918f-0a3f-4da9-ae71-184ee5012880` = (SELECT "
             "`versionhistory_f5f8918f-0a3f-4da9-ae71-184ee5012880` FROM %1.table1 WHERE id = 'row3')",
             "row3-memo,row3-memo-revised,row3-memo-again"},
            {"SELECT `append-memo-data` FROM %1.table1 WHERE id = 'row3'", "row3-memo-again"},
            {"SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = '%2' AND INDEX_NAME = 'PRIMARY' "
             "AND TABLE_NAME LIKE 'table1\\_%'", "3"},
    };
    for (const auto &c : cases) {
        QString error;
        // The markers are filled with replace and not with arg, since most of these queries have
        // no %2 and arg would complain of an argument without a place.
        const QStringList rows = server->query(
                QString::fromUtf8(c.query).replace(QLatin1String("%1"), db).replace(QLatin1String("%2"), database), &error);
        // The query's text and the server's error go into the message, since a failed query and an
        // empty answer look the same in rows.
        ASSERT_EQ(rows.size(), 1) << c.query << "\n" << error.toStdString();
        EXPECT_EQ(rows.front().toStdString(), c.answer) << c.query;
    }
    server->query(QStringLiteral("DROP DATABASE %1").arg(db));
}

// With the design on, each content table refers to its parent by the key the
// parent's column holds: a content row without its parent row is refused.
// SQL Server cannot refer to that column (its unique index leaves Nulls out),
// so its script keeps the index alone and the log says why; without the
// design nothing of it is made.
TEST(ComplexColumns, contentTablesReferToTheirParentByForeignKey)
{
    const QString file = TabvaultProcess::fixture(QStringLiteral("kinds/complexDataTestV2010.accdb"));
    if (!QFile::exists(file)) {
        TABVAULT_SKIP_UNLESS_CI() << "fixture missing: " << file.toStdString();
    }
    const std::optional<MariaDbClient> server = MariaDbClient::fromEnvironment();
    if (!server) {
        TABVAULT_SKIP_UNLESS_CI() << MariaDbClient::skipReason().toStdString();
    }
    // The tables are named after the parent and the column, joined by an underscore. The expected
    // keys and log lines below are worked out from these names.
    const char *const contentTables[] = {"Table1_multi-value-data", "Table1_attach-data",
                                         "Table1_VersionHistory_F5F8918F-0A3F-4DA9-AE71-184EE5012880"};
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TABVAULT_SERVER_PASSWORD"), server->password);
    const QString database = MariaDbClient::uniqueDatabase(QStringLiteral("complexfk"));
    const TabvaultResult result = TabvaultProcess::run(
            {QStringLiteral("convert"), file, QStringLiteral("--server"), server->serverArgument(database)},
            environment);
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    // The three are those of the content tables. Which ones they are is checked against the
    // server's own catalogue next.
    EXPECT_TRUE(result.out.contains(QLatin1String("] Relationships: 3 of 5 created as foreign keys"))) << result.out.toStdString();

    const QString db = MariaDbClient::identifier(database);
    QString error;
    // Each foreign key comes back as one text, such as
    // table1_attach-data:attach-data->table1:attach-data. The condition on REFERENCED_TABLE_NAME
    // leaves out primary and unique keys, which the same view lists.
    const QStringList keys = server->query(
            QStringLiteral("SELECT CONCAT(TABLE_NAME, ':', COLUMN_NAME, '->', REFERENCED_TABLE_NAME, ':', "
                           "REFERENCED_COLUMN_NAME) FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = '%1' "
                           "AND REFERENCED_TABLE_NAME IS NOT NULL ORDER BY TABLE_NAME")
                    .arg(database),
            &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    QStringList expected;
    for (const char *table : contentTables) {
        // "Table1_" has 7 characters, so what follows is the column: Table1_attach-data gives
        // attach-data. The column has the same name in the content table and in the parent.
        const QString column = QString::fromLatin1(table).mid(7).toLower();
        expected.append(QString::fromLatin1(table).toLower() + QLatin1Char(':') + column + QStringLiteral("->table1:")
                        + column);
    }
    // The server's list is ordered by table name, while the names above stand in another order;
    // sorting brings the two into line.
    expected.sort();
    // The whole lists are compared, so a foreign key too many fails the test as surely as a
    // missing one.
    EXPECT_EQ(keys, expected);

    // A value of a parent row that does not exist, then one of a row that does.
    server->query(QStringLiteral("INSERT INTO %1.`table1_multi-value-data` (`multi-value-data`, "
                                 "`table1_multi-value-data`, value) VALUES (99, 100, 'orphan')")
                          .arg(db),
                  &error);
    // No parent row holds 99, so the refusal must come from the foreign key and not from anything
    // else in the statement; hence the check of the message.
    EXPECT_TRUE(error.contains(QLatin1String("foreign key constraint"), Qt::CaseInsensitive)) << error.toStdString();
    // The same insert with the parent key 1 and a fresh value in the second column. That it goes
    // through shows that the 99 was what the server objected to.
    server->query(QStringLiteral("INSERT INTO %1.`table1_multi-value-data` (`multi-value-data`, "
                                 "`table1_multi-value-data`, value) VALUES (1, 101, 'value9')")
                          .arg(db),
                  &error);
    // The text of the refusal before was still in error, so this also relies on query clearing it
    // when a statement succeeds.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    server->query(QStringLiteral("DROP DATABASE %1").arg(db));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString script = folder.filePath(QStringLiteral("mssql.sql"));
    const TabvaultResult mssql = TabvaultProcess::run(
            {QStringLiteral("convert"), file, QStringLiteral("--dialect"), QStringLiteral("mssql"), QStringLiteral("--dump"), script});
    EXPECT_EQ(mssql.exitCode, 0) << mssql.out.toStdString();
    // The relationship bears the name of its content table, so %1 stands for both; %2 is the
    // column, again the name without its first 7 characters.
    for (const char *table : contentTables)
        EXPECT_TRUE(mssql.out.contains(QStringLiteral("Not carried over: relationship '%1' of '%1' (%2) to 'Table1' (%2): "
                                                      "no foreign key was made, since the parent's column '%2' has only "
                                                      "a unique index that leaves Nulls out")
                                               .arg(QLatin1String(table), QLatin1String(table).mid(7))))
                << table << "\n" << mssql.out.toStdString();
    QFile scriptFile(script);
    ASSERT_TRUE(scriptFile.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(scriptFile.readAll());
    // The indexes are not unique, and the searched text would not match one that is: several
    // content rows share a parent's key, as value1 and value4 of row2 do.
    EXPECT_EQ(text.count(QLatin1String("CREATE INDEX ParentKey ON ")), 3);
    EXPECT_FALSE(text.contains(QLatin1String("FOREIGN KEY")));
    // Counting words does not show that the script is valid, so the whole file goes through the
    // T-SQL check as well.
    const TsqlCheckResult check = TsqlCheck::checkFile(script);
    EXPECT_TRUE(check.passed()) << check.output.toStdString();

    // For each of these dialects the file is written twice, with --no-design as the only
    // difference, so whatever differs between the two scripts comes from the design.
    for (const char *dialect : {"mysql", "sqlite"}) {
        SCOPED_TRACE(dialect);
        const QString withDesign = folder.filePath(QStringLiteral("%1.sql").arg(QLatin1String(dialect)));
        const QString plain = folder.filePath(QStringLiteral("%1-plain.sql").arg(QLatin1String(dialect)));
        // The results of both runs are dropped; a run that wrote no script shows when the file
        // cannot be opened below.
        TabvaultProcess::run({QStringLiteral("convert"), file, QStringLiteral("--dialect"), QLatin1String(dialect),
                              QStringLiteral("--dump"), withDesign});
        TabvaultProcess::run({QStringLiteral("convert"), file, QStringLiteral("--no-design"), QStringLiteral("--dialect"),
                              QLatin1String(dialect), QStringLiteral("--dump"), plain});
        QFile a(withDesign), b(plain);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly));
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        const QString designed = QString::fromUtf8(a.readAll()), bare = QString::fromUtf8(b.readAll());
        // The blank and the parenthesis narrow the search to the clause itself, one for each
        // content table.
        EXPECT_EQ(designed.count(QLatin1String(" FOREIGN KEY (")), 3);
        EXPECT_FALSE(bare.contains(QLatin1String("FOREIGN KEY")));
        // The index on the parent's key stays, with the design and without.
        EXPECT_EQ(designed.count(QLatin1String("ParentKey")), 3);
        // Three mentions are one for each content table. The content is looked up by this key
        // whether or not a foreign key guards it.
        EXPECT_EQ(bare.count(QLatin1String("ParentKey")), 3);
    }
}

// Picking a table brings the tables of its complex columns' content along,
// which would otherwise be left behind with only their keys in the parent.
TEST(ComplexColumns, aPickedTableBringsItsContentTables)
{
    const QString file = TabvaultProcess::fixture(QStringLiteral("kinds/complexDataTestV2010.accdb"));
    if (!QFile::exists(file)) {
        TABVAULT_SKIP_UNLESS_CI() << "fixture missing: " << file.toStdString();
    }
    QTemporaryDir folder;
    const QString dump = folder.filePath(QStringLiteral("out.sql"));
    // Only the parent is picked, and in lower case: the name still finds Table1.
    const TabvaultResult result = TabvaultProcess::run(
            {QStringLiteral("convert"), file, QStringLiteral("--tables"), QStringLiteral("table1"), QStringLiteral("--dump"), dump});
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString();
    // Four tables: Table1 itself and its three content tables. The quote at the start of the text
    // closes the table's name in the log line, so each converted table counts once.
    EXPECT_EQ(result.out.count(QStringLiteral("' was successed converted")), 4) << result.out.toStdString();
    // The count alone could be met by other tables, so the three are looked for by name.
    for (const char *table : {"Table1_multi-value-data", "Table1_attach-data",
                              "Table1_VersionHistory_F5F8918F-0A3F-4DA9-AE71-184EE5012880"})
        EXPECT_TRUE(result.out.contains(QStringLiteral("Table '%1' was successed converted").arg(QLatin1String(table))))
                << table;
}

} // namespace
