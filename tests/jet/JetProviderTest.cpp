// The Jet provider on the real fixture files: opening and the password, the
// catalogue rowsets, column types and sizes, and values that mdbtools'
// tools cannot show right.
#include "MdbToolsReference.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/ConnectionText.h"
#include "connectivity/access/DbError.h"
#include "connectivity/access/Recordset.h"
#include "connectivity/access/SourceQuery.h"
#include "connectivity/jet/JetProvider.h"

#include <cstdio>
#include "TestParamName.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include "RequiredInCi.h"

using namespace MdbToolsReference;

namespace {

// A macro because the skip has to leave the test itself; inside a helper function it would end
// only the helper. It expands to an if without a final semicolon, so it must stand as a statement
// of its own.
#define REQUIRE_FIXTURES()                                                                       \
    if (fixturesDir().isEmpty())                                                                 \
        TABVAULT_SKIP_UNLESS_CI() << "the Access fixtures folder (TABVAULT_FIXTURES_DIR) is absent"

// No password and an empty password are different cases: the first leaves the keyword out of the
// text, the second writes it with an empty value.
QString jetText(const QString &file, const std::optional<QString> &password = std::nullopt)
{
    QString text = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + ConnectionText::quoteValue(file);
    if (password)
        text += QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=")
                + ConnectionText::quoteValue(*password);
    return text;
}

// The description of the error open throws, or nothing when it opens.
std::optional<QString> openError(const QString &file, const std::optional<QString> &password = std::nullopt)
{
    // The connection lives only for this call, so each attempt starts from a fresh one and nothing
    // of a refused open carries over to the next.
    Connection connection;
    try {
        connection.open(jetText(file, password));
    } catch (const DbError &error) {
        // A refused open must leave the connection closed. The expectation counts against the
        // calling test but does not stop it, so the description is still returned.
        EXPECT_EQ(connection.state(), Ado::adStateClosed);
        return error.description();
    }
    EXPECT_EQ(connection.state(), Ado::adStateOpen);
    return std::nullopt;
}

// Reads from the current row to the end and leaves the recordset there, so a second call on it
// gives an empty list. Values are copied row by row and Nulls stay Null variants.
QList<QVariantList> rowsOf(Recordset &rows)
{
    QList<QVariantList> all;
    for (; !rows.eof(); rows.moveNext()) {
        QVariantList row;
        for (int i = 0; i < rows.fields().count(); ++i)
            row.append(rows.fields().item(i).value());
        all.append(row);
    }
    return all;
}

TEST(JetPassword, opensOnlyWithTheExactPassword)
{
    REQUIRE_FIXTURES();
    const QString file = fixture(QStringLiteral("password.mdb"));
    // No password, an empty one, one in another letter case, one with a space added and one with
    // its last letter missing. Together they show that the password is neither trimmed, nor
    // case-folded, nor matched by its beginning.
    for (const std::optional<QString> &wrong :
         {std::optional<QString>(), std::optional<QString>(QString()), std::optional<QString>(QStringLiteral("Ucanaccess")),
          std::optional<QString>(QStringLiteral("ucanaccess ")), std::optional<QString>(QStringLiteral("ucanacces"))}) {
        const std::optional<QString> error = openError(file, wrong);
        // The assertion must come first, since the lines below read the optional error.
        ASSERT_TRUE(error) << "opened with " << wrong.value_or(QStringLiteral("<none>")).toStdString();
        EXPECT_TRUE(error->startsWith(QLatin1String("Not a valid password"))) << error->toStdString();
        // Error texts can end up in logs and dialogs, so none may repeat the right password.
        EXPECT_FALSE(error->contains(QLatin1String("ucanaccess"))) << "the message shows the password";
    }
    EXPECT_EQ(openError(file, QStringLiteral("ucanaccess")), std::nullopt);
}

TEST(JetPassword, isIgnoredForAFileWithoutOne)
{
    REQUIRE_FIXTURES();
    // A file without a password opens whatever password the connection text carries, so callers
    // need not know beforehand whether one is set.
    EXPECT_EQ(openError(fixture(QStringLiteral("testV2000.mdb")), QStringLiteral("anything")), std::nullopt);
}

TEST(JetEncryptedAccdb, opensWithItsPasswordAndOnlyWithIt)
{
    REQUIRE_FIXTURES();
    const QString file = fixture(QStringLiteral("db2007-enc.accdb"));
    EXPECT_EQ(openError(file, QStringLiteral("Test123")), std::nullopt);
    // None, another letter case and a wholly different one must all be refused with the same
    // opening words as for the .mdb file, and the message must also name the file.
    for (const std::optional<QString> &password :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("test123")), std::optional<QString>(QStringLiteral("x"))}) {
        const std::optional<QString> error = openError(file, password);
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->startsWith(QLatin1String("Not a valid password"))) << error->toStdString();
        EXPECT_TRUE(error->contains(file)) << error->toStdString();
    }
}

TEST(JetEncodedFiles, readLikeAnyOther)
{
    REQUIRE_FIXTURES();
    // Both files open without a password, so the provider has to decode their pages unasked.
    for (const char *name : {"db-enc.mdb", "db97-enc.mdb"}) {
        Connection connection;
        connection.open(jetText(fixture(QString::fromLatin1(name))));
        Recordset rows;
        rows.open(QStringLiteral("select * from [Table1]"), connection);
        EXPECT_EQ(rows.recordCount(), 2) << name;
        // The count alone could come from the table's definition; reading the rows shows that the
        // data pages can be read too.
        EXPECT_EQ(rowsOf(rows).size(), 2) << name;
    }
}

// Keyed by object name, so if a name were listed twice the later type would win. The tests that
// call this check for names rather than for order or repeats.
QMap<QString, QString> tableTypes(const QString &file)
{
    Connection connection;
    connection.open(jetText(file));
    QMap<QString, QString> types;
    auto catalogue = connection.openSchema(Ado::adSchemaTables);
    // TABLE_NAME, TABLE_TYPE and the object's DESCRIPTION.
    EXPECT_EQ(catalogue->fields().count(), 3);
    EXPECT_EQ(catalogue->fields().item(2).name(), QStringLiteral("DESCRIPTION"));
    // The column names are asked for in lower case here and in upper case elsewhere, so the lookup
    // of fields must ignore case.
    for (; !catalogue->eof(); catalogue->moveNext())
        types.insert(catalogue->fields().item(QStringLiteral("table_name")).value().toString(),
                     catalogue->fields().item(QStringLiteral("table_type")).value().toString());
    return types;
}

TEST(JetTablesRowset, namesEachKindOfObject)
{
    REQUIRE_FIXTURES();
    const QMap<QString, QString> types = tableTypes(fixture(QStringLiteral("nwind.mdb")));
    // Local, system and Access's own tables have to be told apart, and saved select queries count
    // as views.
    const std::pair<const char *, const char *> expected[] = {
            {"Customers", "TABLE"}, {"Umsätze", "TABLE"}, {"MSysObjects", "SYSTEM TABLE"},
            {"MSysRelationships", "SYSTEM TABLE"}, {"MSysAccessObjects", "ACCESS TABLE"},
            {"Invoices", "VIEW"}, {"Current Product List", "VIEW"}};
    // A name absent from the map gives an empty type, so a missing object fails this comparison
    // just as a wrongly typed one does.
    for (const auto &[name, type] : expected)
        EXPECT_EQ(types.value(QString::fromUtf8(name)).toStdString(), type) << name;
    // Forms and reports share names with tables but are not listed as such.
    EXPECT_FALSE(types.contains(QStringLiteral("Main Switchboard")));
    // Action and crosstab queries are no views.
    EXPECT_FALSE(types.contains(QStringLiteral("Quarterly Orders by Product")));
}

TEST(JetTablesRowset, listsAsTablesExactlyWhatMdbTablesLists)
{
    REQUIRE_FIXTURES();
    for (const QString &name : fixtureFiles()) {
        // These two files need a password, and the text built below carries none.
        if (name == QLatin1String("db2007-enc.accdb") || name == QLatin1String("password.mdb"))
            continue;
        Connection connection;
        connection.open(jetText(fixture(name)));
        // Kept as a list rather than a set, so the comparison at the end also covers the order of
        // the tables and any repeated name.
        QStringList tables;
        for (auto catalogue = connection.openSchema(Ado::adSchemaTables); !catalogue->eof(); catalogue->moveNext())
            if (catalogue->fields().item(QStringLiteral("TABLE_TYPE")).value().toString() == QLatin1String("TABLE"))
                tables.append(catalogue->fields().item(QStringLiteral("TABLE_NAME")).value().toString());
        EXPECT_EQ(tables, userTables(fixture(name))) << name.toStdString();
    }
}

// The index rowset in the form of mdb-schema's index lines.
QStringList indexRowsetLines(const QString &file)
{
    Connection connection;
    connection.open(jetText(file));
    QStringList lines;
    // Holds the table and index of the previous row. Each key contains a bar, so the first row
    // never equals this empty start and lines.last() is not reached while the list is empty.
    QString lastKey;
    auto indexes = connection.openSchema(Ado::adSchemaIndexes);
    for (; !indexes->eof(); indexes->moveNext()) {
        Fields &f = indexes->fields();
        const QString table = f.item(QStringLiteral("TABLE_NAME")).value().toString();
        const QString index = f.item(QStringLiteral("INDEX_NAME")).value().toString();
        // A descending column as mdb-schema writes it.
        const QString column = f.item(QStringLiteral("COLUMN_NAME")).value().toString()
                + (f.item(QStringLiteral("COLLATION")).value().toInt() == 2 ? QStringLiteral(" DESC") : QString());
        // The type is checked on its own because toBool would also accept a number or a text.
        EXPECT_EQ(f.item(QStringLiteral("PRIMARY_KEY")).value().typeId(), QMetaType::Bool);
        // A primary key is written without its index name; other indexes keep theirs, followed by
        // UNIQUE or INDEX.
        QString what = f.item(QStringLiteral("PRIMARY_KEY")).value().toBool() ? QStringLiteral("PRIMARY KEY")
                : index + (f.item(QStringLiteral("Unique")).value().toBool() ? QStringLiteral("|UNIQUE") : QStringLiteral("|INDEX"));
        const QString key = table + QLatin1Char('|') + what;
        // Rows of one index become one line: OrderID and then ProductID under the same key give
        // "Order Details|PRIMARY KEY|OrderID,ProductID". Only the previous row is looked at, so
        // columns of an index that did not arrive together and in order would produce extra or
        // different lines.
        if (key == lastKey)
            lines.last() += QLatin1Char(',') + column;
        else
            lines.append(key + QLatin1Char('|') + column);
        lastKey = key;
    }
    return lines;
}

TEST(JetIndexesRowset, matchesTheIndexesMdbSchemaPrints)
{
    REQUIRE_FIXTURES();
    for (const char *name : {"indexTestV2000.mdb", "compIndexTestV2000.mdb", "nwind.mdb", "testV2000.mdb",
                             "kinds/binIdxTestV2010.accdb"}) {
        const QString file = fixture(QString::fromLatin1(name));
        const QStringList expected = indexLines(file);
        // Two empty lists would be equal and prove nothing, so each file but testV2000.mdb must
        // yield at least one index line.
        EXPECT_FALSE(expected.isEmpty() && QLatin1String(name) != QLatin1String("testV2000.mdb")) << name;
        EXPECT_EQ(indexRowsetLines(file), expected) << name;
    }
}

TEST(JetIndexesRowset, keepsTheColumnsOfAKeyTogetherInOrder)
{
    REQUIRE_FIXTURES();
    // The expected line is written out here, so this check of the column order does not depend on
    // what mdb-schema prints.
    EXPECT_TRUE(indexRowsetLines(fixture(QStringLiteral("nwind.mdb")))
                        .contains(QStringLiteral("Order Details|PRIMARY KEY|OrderID,ProductID")));
}

// The columns are listed in table order, because the test matches them to the fields by index.
struct ColumnCase { const char *file; const char *table; QList<ColumnInfo> columns; };
// Found by GoogleTest through the argument's type. Without it a failing case would be shown as raw
// bytes instead of its file and table.
void PrintTo(const ColumnCase &c, std::ostream *out)
{
    *out << c.file << " " << c.table;
}

class JetColumns : public testing::TestWithParam<ColumnCase> {};

TEST_P(JetColumns, reportTheirAdoTypeAndSize)
{
    REQUIRE_FIXTURES();
    const ColumnCase &c = GetParam();
    Connection connection;
    connection.open(jetText(fixture(QString::fromLatin1(c.file))));
    Recordset rows;
    rows.open(SourceQuery::selectAll(QString::fromUtf8(c.table)), connection);
    // Stops before the loop when the counts differ, as c.columns is indexed by the field's
    // position.
    ASSERT_EQ(rows.fields().count(), c.columns.size());
    for (int i = 0; i < rows.fields().count(); ++i) {
        const Field &field = rows.fields().item(i);
        const ColumnInfo &want = c.columns[i];
        EXPECT_EQ(field.name(), want.name);
        EXPECT_EQ(field.type(), want.type) << want.name.toStdString();
        EXPECT_EQ(field.definedSize(), want.definedSize) << want.name.toStdString();
        EXPECT_EQ(field.precision(), want.precision) << want.name.toStdString();
        EXPECT_EQ(field.numericScale(), want.numericScale) << want.name.toStdString();
    }
}

// Precision and scale default to 0, which is also what the test demands of each column that is not
// a decimal.
ColumnInfo col(const char *name, int type, int size, int precision = 0, int scale = 0)
{
    return ColumnInfo{QString::fromLatin1(name), type, size, precision, scale};
}

// Used for both the 1997 and the 2000 file, so the two formats must report the same types and
// sizes. Text columns give their declared length, the others a fixed width; a Boolean counts as 2
// although its value arrives as a bool.
const QList<ColumnInfo> mostJetTypes = {
        col("A", Ado::adVarWChar, 50), col("B", Ado::adVarWChar, 100), col("C", Ado::adUnsignedTinyInt, 1),
        col("D", Ado::adSmallInt, 2), col("E", Ado::adInteger, 4), col("F", Ado::adDouble, 8),
        col("G", Ado::adDate, 8), col("H", Ado::adCurrency, 8), col("I", Ado::adBoolean, 2)};

// Decimals are expected with size 19, precision 18 and scale 0, so size and precision are separate
// numbers and must not be filled from one another. A memo column reports a fixed upper limit
// rather than the length of its content.
INSTANTIATE_TEST_SUITE_P(Fixtures, JetColumns, testing::Values(
        ColumnCase{"testV2000.mdb", "Table1", mostJetTypes},
        ColumnCase{"testV1997.mdb", "Table1", mostJetTypes},
        ColumnCase{"fixedNumericTestV2000.mdb", "test",
                   {col("col1", Ado::adLongVarWChar, 536870910), col("col2", Ado::adNumeric, 19, 18, 0),
                    col("col3", Ado::adNumeric, 19, 18, 0), col("col4", Ado::adNumeric, 19, 18, 0),
                    col("col5", Ado::adNumeric, 19, 18, 0), col("col6", Ado::adNumeric, 19, 18, 0),
                    col("col7", Ado::adNumeric, 19, 18, 0)}},
        ColumnCase{"delColTestV2000.mdb", "Table1",
                   {col("id", Ado::adInteger, 4), col("id2", Ado::adInteger, 4), col("data", Ado::adVarWChar, 50),
                    col("data2", Ado::adVarWChar, 50)}},
        ColumnCase{"indexTestV2000.mdb", "Table2", {col("id", Ado::adInteger, 4), col("data", Ado::adVarWChar, 50)}}),
                         TestParamName::printed);

TEST(JetColumns, ofNwindIncludeMemoAndOle)
{
    REQUIRE_FIXTURES();
    Connection connection;
    connection.open(jetText(fixture(QStringLiteral("nwind.mdb"))));
    Recordset rows;
    rows.open(QStringLiteral("select * from [Employees]"), connection);
    // Fields are fetched by name, so the other columns of the table and their order do not matter
    // to this test.
    EXPECT_EQ(rows.fields().item(QStringLiteral("Notes")).type(), Ado::adLongVarWChar);
    EXPECT_EQ(rows.fields().item(QStringLiteral("Photo")).type(), Ado::adLongVarBinary);
    EXPECT_EQ(rows.fields().item(QStringLiteral("LastName")).definedSize(), 20);
}

TEST(JetValues, haveTheTypesTheEngineExpects)
{
    REQUIRE_FIXTURES();
    Connection connection;
    connection.open(jetText(fixture(QStringLiteral("testV2000.mdb"))));
    Recordset rows;
    rows.open(QStringLiteral("select * from [Table1]"), connection);
    ASSERT_FALSE(rows.eof());
    // In the order of columns A to I. The byte, short and long columns all arrive as int, and
    // currency arrives as a string, not as a double.
    const QMetaType::Type expected[] = {QMetaType::QString, QMetaType::QString, QMetaType::Int, QMetaType::Int,
                                        QMetaType::Int, QMetaType::Double, QMetaType::QDateTime,
                                        QMetaType::QString, QMetaType::Bool};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(rows.fields().item(i).value().typeId(), expected[i]) << i;
    // Currency keeps its four decimals as text, trailing zeros included, so no rounding can creep
    // in.
    EXPECT_EQ(rows.fields().item(QStringLiteral("H")).value().toString(), QStringLiteral("3.5000"));
    // The file stores no time zone. Marking the value as UTC keeps its clock time as stored, where
    // a local time could fall into the hour skipped by daylight saving.
    EXPECT_EQ(rows.fields().item(QStringLiteral("G")).value().toDateTime().timeSpec(), Qt::UTC);
}

TEST(JetValues, keepDatesBefore1900AndAfter2038)
{
    REQUIRE_FIXTURES();
    Connection connection;
    connection.open(jetText(fixture(QStringLiteral("DateTestDatabase.mdb"))));
    Recordset rows;
    rows.open(QStringLiteral("select * from [DateTest]"), connection);
    const QList<QVariantList> all = rowsOf(rows);
    ASSERT_EQ(all.size(), 6);
    // Formats the time along with the date, so a value that is off by hours fails as well.
    auto day = [](const QVariant &value) { return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
    // These years lie outside the range that the comparison with mdb-export covers, so the
    // expected values are written out here.
    const char *expected[3][3] = {{"9999-01-01", "9999-01-01", "9999-01-01"},
                                  {"1898-01-01", "1899-01-01", "1900-01-01"},
                                  {"0632-01-01", "0633-01-01", "0634-01-01"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(day(all[r + 1][c + 1]), QString::fromLatin1(expected[r][c]) + QStringLiteral(" 00:00:00"))
                    << "row " << r + 2 << " column " << c + 1;
    // The line break inside a field must come back as carriage return and line feed, not as a
    // single character.
    EXPECT_EQ(all[5][4].toString(), QStringLiteral("New line\r\nin field"));
}

TEST(JetValues, decimalsKeepTheirScale)
{
    REQUIRE_FIXTURES();
    Connection connection;
    connection.open(jetText(fixture(QStringLiteral("fixedNumericTestV2000.mdb"))));
    Recordset rows;
    rows.open(QStringLiteral("select * from [test]"), connection);
    const QList<QVariantList> all = rowsOf(rows);
    ASSERT_EQ(all.size(), 1);
    // One text and six decimals of scale 0. The decimals are expected as strings without a point,
    // so "1.0" or "1." would fail, and the sign of "-1" must survive.
    const QVariantList expected = {QStringLiteral("some data"), QStringLiteral("1"), QStringLiteral("0"),
                                   QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("-1"), QStringLiteral("1")};
    EXPECT_EQ(all[0], expected);
}

TEST(JetValues, compressedUnicodeReadsAsText)
{
    REQUIRE_FIXTURES();
    Connection connection;
    connection.open(jetText(fixture(QStringLiteral("testUnicodeCompV2003.mdb"))));
    Recordset rows;
    rows.open(QStringLiteral("select * from [Table]"), connection);
    const QList<QVariantList> all = rowsOf(rows);
    ASSERT_EQ(all.size(), 8);
    // Row and column count from zero, so these are the second and third rows. One has accented
    // Latin letters and the other Cyrillic ones, so a reader that handled only one alphabet would
    // fail.
    EXPECT_EQ(all[1][1].toString(), QString::fromUtf8("ääkkösiä"));
    EXPECT_EQ(all[2][1].toString(), QString::fromUtf8("Мир"));
}

TEST(JetRecordCount, isKnownBeforeTheFirstRowAndMatchesTheRows)
{
    REQUIRE_FIXTURES();
    Connection connection;
    connection.open(jetText(fixture(QStringLiteral("compIndexTestV2000.mdb"))));
    Recordset rows;
    rows.open(QStringLiteral("select * from [Table1]"), connection);
    // Asked before any move, so the count cannot come from having walked through the rows.
    EXPECT_EQ(rows.recordCount(), 512);
    // Reading to the end must then yield just as many rows, which ties the announced count to the
    // data.
    EXPECT_EQ(rowsOf(rows).size(), 512);
}

TEST(JetCursors, interleavedOnOneFileEachKeepTheirPlace)
{
    REQUIRE_FIXTURES();
    Connection connection;
    connection.open(jetText(fixture(QStringLiteral("nwind.mdb"))));
    Recordset orders, details, reference;
    orders.open(QStringLiteral("select * from [Orders]"), connection);
    details.open(QStringLiteral("select * from [Order Details]"), connection);
    // The yardstick: the same table read straight through on a connection of its own, where no
    // other cursor can disturb it.
    const QList<QVariantList> alone = [&] {
        Connection other;
        other.open(jetText(fixture(QStringLiteral("nwind.mdb"))));
        Recordset rows;
        rows.open(QStringLiteral("select * from [Order Details]"), other);
        return rowsOf(rows);
    }();
    QList<QVariantList> interleaved;
    // Each turn moves both cursors one row, so if they shared a position or a page buffer without
    // restoring it, rows of details would be lost, repeated or mixed up.
    while (!details.eof()) {
        QVariantList row;
        // The values are copied out before either cursor moves or the index rowset is read.
        for (int i = 0; i < details.fields().count(); ++i)
            row.append(details.fields().item(i).value());
        interleaved.append(row);
        details.moveNext();
        // Orders may run out before details does; from then on only details moves, and the loop
        // still ends with it.
        if (!orders.eof())
            orders.moveNext();
        // Reading a table's definition in between takes the page buffer too.
        connection.openSchema(Ado::adSchemaIndexes);
    }
    // Compares all values of all rows in order, not just their number.
    EXPECT_EQ(interleaved, alone);
}

// The cursor keeps libmdb quiet while it reads, but what the program itself
// writes between two rows (the log, a progress bar) reaches its stream.
TEST(JetCursors, leaveWhatTheProgramWritesBetweenRowsAlone)
{
    REQUIRE_FIXTURES();
    Connection connection;
    connection.open(jetText(fixture(QStringLiteral("compIndexTestV2000.mdb"))));
    Recordset rows;
    rows.open(QStringLiteral("select * from [Table1]"), connection);

    // The rows are opened before standard output is redirected, so the capture covers just the
    // stretch in which the cursor moves from row to row.
    std::FILE *capture = std::tmpfile();
    ASSERT_NE(capture, nullptr);
    // Text still waiting in the buffer would otherwise be written after the switch and land in the
    // capture as a false first line.
    std::fflush(stdout);
    // Keeps the real standard output for restoring it later. No assertion may go between the
    // switch and the restoring dup2, because it would return with the output still redirected.
    const int savedStdout = ::dup(STDOUT_FILENO);
    ::dup2(::fileno(capture), STDOUT_FILENO);
    int written = 0;
    for (; !rows.eof(); rows.moveNext()) {
        std::printf("row %d\n", ++written);
        // Flushed for each row, so that the text passes through the descriptor between two reads.
        // Left in the buffer, it could all go out at the end, when the cursor is no longer at
        // work, and the test would show nothing.
        std::fflush(stdout);
    }
    ::dup2(savedStdout, STDOUT_FILENO);
    ::close(savedStdout);

    // The duplicated descriptor shares its position with this file, which therefore stands at the
    // end after the writing.
    std::rewind(capture);
    int lines = 0;
    // Ample for the expected lines: the longest, "row 512" with its line break, has eight
    // characters.
    char line[64];
    // Each line must be the next number in turn, so a lost line, a repeated one or a foreign
    // message in between all fail.
    while (std::fgets(line, sizeof line, capture))
        EXPECT_EQ(QByteArray(line), QByteArray("row ") + QByteArray::number(++lines) + '\n');
    std::fclose(capture);
    // Without this an empty table would pass, with nothing written and nothing captured.
    EXPECT_EQ(written, 512);
    EXPECT_EQ(lines, written);
}

TEST(JetCursors, outliveTheirConnection)
{
    REQUIRE_FIXTURES();
    Recordset rows;
    {
        // The inner block both closes the connection and destroys it before the rows are read.
        Connection connection;
        connection.open(jetText(fixture(QStringLiteral("indexTestV2000.mdb"))));
        rows.open(QStringLiteral("select * from [Table1]"), connection);
        connection.close();
    }
    // The recordset must hold on to whatever it needs of the open file, since all four rows are
    // read after the connection has gone.
    EXPECT_EQ(rowsOf(rows).size(), 4);
}

TEST(JetQuery, findsTablesWithoutRegardToCase)
{
    REQUIRE_FIXTURES();
    Connection connection;
    connection.open(jetText(fixture(QStringLiteral("nwind.mdb"))));
    Recordset rows;
    // The keywords are in upper case and the table name in lower case, so both parts of the query
    // are matched without regard to case.
    rows.open(QStringLiteral("SELECT * FROM [shippers]"), connection);
    EXPECT_EQ(rows.recordCount(), 3);
}

TEST(JetQuery, refusesUnknownTablesQueriesAndOtherStatements)
{
    REQUIRE_FIXTURES();
    Connection connection;
    connection.open(jetText(fixture(QStringLiteral("nwind.mdb"))));
    // A name that does not exist, a saved query that the catalogue lists as a view, an object that
    // is no table, a select of one column and a statement that would change data. Only a select of
    // all columns from a table may pass.
    for (const char *query : {"select * from [No Such Table]", "select * from [Invoices]", "select * from [Main Switchboard]",
                              "select CustomerID from [Customers]", "delete from [Customers]"}) {
        // A fresh recordset for each query, so a refused open cannot influence the next one.
        Recordset rows;
        EXPECT_THROW(rows.open(QString::fromLatin1(query), connection), DbError) << query;
    }
    // Execute is a second way in for a statement, so it has to refuse the deletion by itself.
    EXPECT_THROW(connection.execute(QStringLiteral("delete from [Customers]")), DbError);
}

// No table means that the text must be refused, not that the table name is empty.
struct QueryCase { const char *query; std::optional<QString> table; };
void PrintTo(const QueryCase &c, std::ostream *out)
{
    *out << c.query;
}

class JetQueryText : public testing::TestWithParam<QueryCase> {};

TEST_P(JetQueryText, isReadAsTheOneSelect)
{
    // Works on the text alone, so it opens no file and needs no fixtures.
    EXPECT_EQ(SourceQuery::tableOf(QString::fromUtf8(GetParam().query)), GetParam().table) << GetParam().query;
}

// Within brackets a doubled closing bracket stands for one: "[a]]b]" names a]b, and the five
// brackets after the a in "[a]]]]]" are two pairs and the closing one, giving a]]. In "[a]b]" the
// name ends after the a and the leftover "b]" spoils the query. Extra spaces and one final
// semicolon are allowed; an empty name or a condition is not.
INSTANTIATE_TEST_SUITE_P(Cases, JetQueryText, testing::Values(
        QueryCase{"select * from [Order Details]", QStringLiteral("Order Details")},
        QueryCase{"  SELECT  *  FROM  [a]]b] ", QStringLiteral("a]b")},
        QueryCase{"select * from [a]]]]]", QStringLiteral("a]]")},
        QueryCase{"select * from [x];", QStringLiteral("x")},
        QueryCase{"select * from [a]b]", std::nullopt},
        QueryCase{"select * from [unclosed", std::nullopt},
        QueryCase{"select * from []", std::nullopt},
        QueryCase{"select * from [t] where 1=1", std::nullopt},
        QueryCase{"select a from [t]", std::nullopt},
        QueryCase{"drop table [t]", std::nullopt}),
                         TestParamName::printed);

// The saved queries of a file, name to the SQL the procedures rowset gives.
QMap<QString, QString> queryDefinitions(const QString &file)
{
    Connection connection;
    connection.open(jetText(file));
    // The map sorts its keys, which the comparison with the list from mdb-queries relies on.
    QMap<QString, QString> definitions;
    for (auto rows = connection.openSchema(Ado::adSchemaProcedures); !rows->eof(); rows->moveNext())
        definitions.insert(rows->fields().item(QStringLiteral("PROCEDURE_NAME")).value().toString(),
                           rows->fields().item(QStringLiteral("PROCEDURE_DEFINITION")).value().toString());
    return definitions;
}

TEST(JetProceduresRowset, rebuildsTheSqlOfEveryKindOfQuery)
{
    REQUIRE_FIXTURES();
    const QMap<QString, QString> definitions = queryDefinitions(fixture(QStringLiteral("kinds/queryTestV2000.mdb")));
    // The texts are compared to the character, with clauses separated by carriage return and line
    // feed. The cases cover nested joins, a table joined a second time under an alias, parameters
    // ahead of the statement, and the union, pass-through and definition queries, whose SQL is a
    // whole statement of its own.
    const std::pair<const char *, const char *> expected[] = {
            {"SelectQuery",
             "SELECT DISTINCT Table1.*, Table2.col1, Table2.col2, Table3.col3\r\n"
             "FROM ([Table1] LEFT JOIN [Table3] ON Table1.col1 = Table3.col1) INNER JOIN [Table2] ON Table3.col1 = "
             "Table2.col1 AND Table3.col1 = Table2.col2\r\n"
             "WHERE (((Table2.col2)=\"foo\" Or (Table2.col2) In (\"buzz\",\"bazz\")))\r\n"
             "ORDER BY Table2.col1"},
            {"UpdateQuery",
             "PARAMETERS [User Name] Text;\r\nUPDATE [Table1]\r\n"
             "SET Table1.col1 = \"foo\", Table1.col2 = [Table2].[col3], [Table2].[col1] = [User Name]\r\n"
             "WHERE ((([Table2].[col1]) Is Not Null))"},
            {"AppendQuery",
             "INSERT INTO [Table3] (col2, col2, col3)\r\n"
             "SELECT [Table1].[col2], [Table2].[col2], [Table2].[col3]\r\n"
             "FROM [Table3], ([Table1] INNER JOIN [Table2] ON [Table1].[col1]=[Table2].[col1])"},
            {"DeleteQuery",
             "DELETE Table1.col1, Table1.col2, Table1.col3\r\nFROM [Table1]\r\nWHERE (((Table1.col1)>\"blah\"))"},
            {"MakeTableQuery",
             "SELECT Max(Table2.col1) AS [MaxOfcol1], Table2.col2, Table3.col2 INTO [Table4]\r\n"
             "FROM ([Table2] INNER JOIN [Table1] ON Table2.col1 = Table1.col2) RIGHT JOIN [Table3] ON Table1.col2 = "
             "Table3.col3\r\n"
             "GROUP BY Table2.col2, Table3.col2\r\n"
             "HAVING (((Max(Table2.col1))=\"buzz\") AND ((Table2.col2)<>\"blah\"))"},
            {"CrosstabQuery",
             "TRANSFORM Count([Table2].[col2]) AS [CountOfcol2]\r\n"
             "SELECT Table2_1.col1, [Table2].[col3], Avg(Table2_1.col2) AS [AvgOfcol2]\r\n"
             "FROM ([Table1] INNER JOIN [Table2] ON [Table1].[col1]=[Table2].[col1]) INNER JOIN [Table2] AS [Table2_1] "
             "ON [Table2].[col1]=Table2_1.col3\r\n"
             "WHERE ((([Table1].[col1])>\"10\") And ((Table2_1.col1) Is Not Null) And ((Avg(Table2_1.col2))>\"10\"))\r\n"
             "GROUP BY Table2_1.col1, [Table2].[col3]\r\n"
             "ORDER BY [Table2].[col3]\r\n"
             "PIVOT [Table1].[col1]"},
            {"UnionQuery",
             "Select Table1.col1, Table1.col2\r\nwhere Table1.col1 = \"foo\"\r\nUNION\r\nSelect Table2.col1, "
             "Table2.col2\r\nUNION ALL\r\nSelect Table3.col1, Table3.col2\r\nwhere Table3.col3 > \"blah\""},
            {"PassthroughQuery", "ALTER TABLE Table4 DROP COLUMN col5;"},
            {"DataDefinitionQuery", "CREATE TABLE Table5 (col1 CHAR, col2 CHAR);"}};
    // Catches a query too many, which the loop would not notice; a missing one gives an empty text
    // there and fails against its expected SQL.
    EXPECT_EQ(definitions.size(), qsizetype(std::size(expected)));
    for (const auto &[name, sql] : expected)
        EXPECT_EQ(definitions.value(QLatin1String(name)), QString::fromLatin1(sql)) << name;
}

// mdb-queries writes joined tables as a plain list and leaves out grouping,
// but its select list's filter agrees with what Access keeps.
TEST(JetProceduresRowset, givesEveryQueryOfNwindTheFilterMdbQueriesShows)
{
    REQUIRE_FIXTURES();
    const QString file = fixture(QStringLiteral("nwind.mdb"));
    const QMap<QString, QString> definitions = queryDefinitions(file);
    // Asks for the names only, one to a line, so that names with spaces survive the split below.
    const Output listing = run(QStringLiteral("mdb-queries"), {QStringLiteral("-L"), QStringLiteral("-1"), file});
    ASSERT_EQ(listing.exitCode, 0) << listing.err.toStdString();
    const QStringList names = QString::fromUtf8(listing.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // An empty or very short list would let the loop below pass with hardly anything compared.
    ASSERT_GE(names.size(), 20);
    // The map gives its names sorted and the tool in an order of its own, so a sorted copy is
    // compared. The list itself keeps the tool's order for the loop.
    EXPECT_EQ(QStringList(definitions.keys()), [&] { QStringList sorted = names; sorted.sort(); return sorted; }());
    int compared = 0;
    for (const QString &name : names) {
        const QString ours = definitions.value(name);
        EXPECT_FALSE(ours.isEmpty()) << name.toStdString();
        const QString theirs = QString::fromUtf8(run(QStringLiteral("mdb-queries"), {file, name}).out).trimmed();
        const qsizetype where = theirs.indexOf(QLatin1String(" WHERE "));
        // A query without a condition has nothing to compare here; that its text is not empty has
        // already been checked.
        if (where < 0)
            continue;
        // Seven is the length of " WHERE " with both its spaces, so the filter starts at its first
        // character.
        QString filter = theirs.mid(where + 7);
        // Where there is no ORDER BY, indexOf gives -1, and left with a negative length returns
        // the whole string, so the filter stays complete.
        filter = filter.left(filter.indexOf(QLatin1String(" ORDER BY "))).trimmed();
        // Our text puts each clause on a line of its own, hence the line break in front. The
        // filter need only be the beginning of what follows, since a GROUP BY or ORDER BY may come
        // after it.
        EXPECT_TRUE(ours.contains(QStringLiteral("\r\nWHERE ") + filter)) << name.toStdString() << "\n" << ours.toStdString() << "\n" << theirs.toStdString();
        ++compared;
    }
    // If the tool's output changed so that no " WHERE " was found, each query would be passed
    // over; this minimum turns that into a failure.
    EXPECT_GE(compared, 9);
}

TEST(JetOpen, namesTheFileInEveryRefusal)
{
    // Neither path comes from the fixtures, so this test runs without them.
    const QString missing = QStringLiteral("/nonexistent/folder/none.mdb");
    const std::optional<QString> error = openError(missing);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(missing)) << error->toStdString();
    // A path that exists but is a directory must be refused as well, with a message that says so.
    const std::optional<QString> folder = openError(QStringLiteral("/tmp"));
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->contains(QLatin1String("folder"))) << folder->toStdString();
}

} // namespace
