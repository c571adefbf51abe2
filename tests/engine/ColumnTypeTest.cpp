// The destination column type of every ADO data type, in both dialects: a
// type that exists on the server and holds every value of the source column.
#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Fields.h"
#include "engine/dialect/SqlDialect.h"

#include <QRegularExpression>

#include "TestParamName.h"

#include <gtest/gtest.h>

namespace {

// Checks the column types SqlDialect writes for MySQL and SQL Server. Each TypeCase is turned into
// a one-column Field and given to ConvFieldType of both dialects, so a single row states both
// expectations. A sweep over ADO numbers then looks for MySQL type names in SQL Server output. The
// last tests build whole tables and call columnTypes, which may choose a different type for a
// column than ConvFieldType does when a MySQL row would grow too wide.
struct TypeCase
{
    int adoType;
    int definedSize;
    int precision;
    int scale;
    const char *mySql;
    const char *sqlServer;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of TypeCase; otherwise a failure would show the raw bytes of the struct.
void PrintTo(const TypeCase &c, std::ostream *os)
{
    *os << "ADO type " << c.adoType << " size " << c.definedSize << " precision " << c.precision << " scale "
        << c.scale;
}

class ColumnType : public testing::TestWithParam<TypeCase> {};

Field fieldOf(const TypeCase &c)
{
    return Field(ColumnInfo{QStringLiteral("c"), c.adoType, c.definedSize, c.precision, c.scale});
}

TEST_P(ColumnType, mySqlWritesTheTypeOfItsTable)
{
    EXPECT_EQ(SqlDialect::of(DestinationKind::MySql).ConvFieldType(fieldOf(GetParam())).toStdString(),
              GetParam().mySql);
}

TEST_P(ColumnType, sqlServerWritesTheTypeOfItsTable)
{
    EXPECT_EQ(SqlDialect::of(DestinationKind::SqlServer).ConvFieldType(fieldOf(GetParam())).toStdString(),
              GetParam().sqlServer);
}

// Where the two servers differ, the range decides. SQL Server's tinyint holds 0 to 255, so the
// signed adTinyInt needs smallint there; a four-byte unsigned value reaches 4294967295, beyond
// int, and takes bigint; an eight-byte one has up to 20 digits, hence decimal(20,0). A size of 0
// for adBinary means the long type, while adVarWChar keeps it as varchar(0).
INSTANTIATE_TEST_SUITE_P(
        EveryAdoType, ColumnType,
        testing::Values(
                TypeCase{Ado::adSmallInt, 2, 0, 0, "smallint", "smallint"},
                TypeCase{Ado::adInteger, 4, 0, 0, "int", "int"},
                TypeCase{Ado::adSingle, 4, 0, 0, "float", "float"},
                TypeCase{Ado::adDouble, 8, 0, 0, "double", "float"},
                TypeCase{Ado::adCurrency, 8, 19, 4, "decimal(19,4)", "decimal(19,4)"},
                // Access keeps milliseconds, which programs other than Access write.
                TypeCase{Ado::adDate, 8, 0, 0, "datetime(3)", "datetime2(3)"},
                TypeCase{Ado::adBoolean, 2, 0, 0, "tinyint(1)", "bit"},
                TypeCase{Ado::adBoolean, 255, 0, 0, "tinyint(1)", "bit"},
                TypeCase{Ado::adDecimal, 16, 18, 4, "decimal(18,4)", "decimal(18,4)"},
                TypeCase{Ado::adDecimal, 16, 0, 0, "decimal(16,3)", "decimal(16,3)"},
                TypeCase{Ado::adNumeric, 16, 28, 10, "decimal(28,10)", "decimal(28,10)"},
                TypeCase{Ado::adNumeric, 16, 10, 0, "decimal(10,0)", "decimal(10,0)"},
                TypeCase{Ado::adNumeric, 16, 0, 0, "decimal", "decimal"},
                TypeCase{Ado::adTinyInt, 1, 0, 0, "tinyint", "smallint"},
                TypeCase{Ado::adUnsignedTinyInt, 1, 0, 0, "tinyint unsigned", "tinyint"},
                TypeCase{Ado::adUnsignedSmallInt, 2, 0, 0, "smallint unsigned", "int"},
                TypeCase{Ado::adUnsignedInt, 4, 0, 0, "int unsigned", "bigint"},
                TypeCase{Ado::adBigInt, 8, 0, 0, "bigint", "bigint"},
                TypeCase{Ado::adUnsignedBigInt, 8, 0, 0, "bigint unsigned", "decimal(20,0)"},
                // Sized where the server can index them; larger ones take the long type.
                TypeCase{Ado::adBinary, 255, 0, 0, "varbinary(255)", "varbinary(255)"},
                TypeCase{Ado::adVarBinary, 16, 0, 0, "varbinary(16)", "varbinary(16)"},
                TypeCase{Ado::adVarBinary, 510, 0, 0, "blob", "varbinary(510)"},
                TypeCase{Ado::adVarBinary, 8001, 0, 0, "blob", "varbinary(max)"},
                TypeCase{Ado::adBinary, 0, 0, 0, "blob", "varbinary(max)"},
                TypeCase{Ado::adLongVarBinary, 0, 0, 0, "longblob", "varbinary(max)"},
                TypeCase{Ado::adChar, 10, 0, 0, "char(10)", "nchar(10)"},
                TypeCase{Ado::adWChar, 10, 0, 0, "char(10)", "nchar(10)"},
                TypeCase{Ado::adDBDate, 6, 0, 0, "date", "date"},
                TypeCase{Ado::adDBTime, 6, 0, 0, "time", "time"},
                TypeCase{Ado::adDBTimeStamp, 16, 0, 0, "datetime", "datetime2(0)"},
                TypeCase{Ado::adVarChar, 255, 0, 0, "varchar(255)", "nvarchar(255)"},
                TypeCase{Ado::adVarWChar, 50, 0, 0, "varchar(50)", "nvarchar(50)"},
                TypeCase{Ado::adVarWChar, 0, 0, 0, "varchar(0)", "nvarchar(0)"},
                TypeCase{Ado::adLongVarChar, 0, 0, 0, "mediumtext", "nvarchar(max)"},
                TypeCase{Ado::adLongVarWChar, 1073741823, 0, 0, "mediumtext", "nvarchar(max)"},
                // Types the table leaves out keep a fixed size, whatever the field's.
                TypeCase{Ado::adGUID, 16, 0, 0, "varchar(255)", "nvarchar(255)"},
                TypeCase{Ado::adBSTR, 40, 0, 0, "varchar(255)", "nvarchar(255)"},
                TypeCase{Ado::adEmpty, 7, 0, 0, "varchar(255)", "nvarchar(255)"},
                TypeCase{136, 4, 0, 0, "varchar(255)", "nvarchar(255)"},
                TypeCase{-1, 4, 0, 0, "varchar(255)", "nvarchar(255)"}),
                         TestParamName::printed);

// Every ADO number, listed or not, maps to a type SQL Server has.
TEST(SqlServerColumnType, noAdoTypeGetsAMySqlOnlyTypeName)
{
    // The anchors and the bracket keep SQL Server's own names from matching: nvarchar(10) and
    // nchar(10) contain varchar and char but do not start with them, and a plain tinyint is valid
    // there while tinyint(1) is not.
    static const QRegularExpression mySqlOnly(
            QStringLiteral(R"(tinyint\(|unsigned|text|blob|double|timestamp|^varchar|^char)"));
    const SqlDialect &sqlServer = SqlDialect::of(DestinationKind::SqlServer);
    // The range runs past the listed types at both ends and through the gaps between them, so
    // numbers without an ADO type are tried as well.
    for (int adoType = -1; adoType <= 300; ++adoType) {
        const QString type = sqlServer.ConvFieldType(Field(ColumnInfo{QStringLiteral("c"), adoType, 10, 0, 0}));
        EXPECT_FALSE(mySqlOnly.match(type).hasMatch()) << adoType << ": " << type.toStdString();
    }
}

} // namespace

namespace {

// The result has one column more than asked for: ID comes first, so column1 sits at index 1 and
// the index of a text column equals its number.
Fields wideTable(int columns, int size)
{
    QList<ColumnInfo> infos{ColumnInfo{QStringLiteral("ID"), Ado::adInteger, 4, 0, 0}};
    for (int i = 1; i <= columns; ++i)
        infos.append(ColumnInfo{QStringLiteral("column%1").arg(i), Ado::adVarWChar, size, 0, 0});
    return Fields(infos);
}

// InnoDB refuses a table whose text columns could pass what it keeps of a
// row in place; the widest of them are kept apart until the table fits.
TEST(TableColumnTypes, mySqlKeepsTextApartWhereTheRowWouldNotFit)
{
    // Left alone, the 89 text columns would count 89 * 202 = 17978 bytes against the 8126 allowed
    // below, so some of them have to move.
    const Fields fields = wideTable(89, 50);
    // The second indexed column is written Column2 although the table calls it column2, so the
    // indexed names must be matched without regard to case.
    const QStringList types = SqlDialect::of(DestinationKind::MySql)
                                      .columnTypes(fields, {QStringLiteral("column1"), QStringLiteral("Column2")});
    // Stops the test here if the list has another length, because the lines below index into it.
    // The 90 are ID and the 89 text columns.
    ASSERT_EQ(types.size(), 90);
    EXPECT_EQ(types[0], QStringLiteral("int"));
    EXPECT_EQ(types[1], QStringLiteral("varchar(50)"));   // indexed columns keep their type
    EXPECT_EQ(types[2], QStringLiteral("varchar(50)"));
    const qsizetype apart = types.count(QStringLiteral("text"));
    EXPECT_GT(apart, 0);
    // What stays in place fits InnoDB's page: 4 bytes a character, 2 of length.
    const qsizetype inPlace = types.count(QStringLiteral("varchar(50)"));
    // A column kept apart still counts 20 bytes in the row. At most 34 can therefore stay: 34 *
    // 202 + 55 * 20 = 7968, while 35 would give 8150.
    EXPECT_LE(inPlace * 202 + apart * 20, 8126);
    // Together the two counts cover every text column, so none may take a third type.
    EXPECT_EQ(inPlace + apart, 89);
}

// MySQL refuses sized columns that declare more than 65535 bytes together.
TEST(TableColumnTypes, mySqlKeepsTextApartWhereTheDeclaredSizesWouldNotFit)
{
    // At four bytes a character and two of length, each column declares 255 * 4 + 2 = 1022 bytes,
    // which makes 204400 for all 200.
    const Fields fields = wideTable(200, 255);
    const QStringList types = SqlDialect::of(DestinationKind::MySql).columnTypes(fields, {});
    const qsizetype inPlace = types.count(QStringLiteral("varchar(255)"));
    // Without this, a dialect that turned every column into text would pass the limit below.
    EXPECT_GT(inPlace, 0);
    // Leaves room for 64 columns at most: 64 * 1022 = 65408, and one more would make 66430.
    EXPECT_LE(inPlace * 1022, 65535);
    EXPECT_EQ(inPlace + types.count(QStringLiteral("text")), 200);
}

// Guards against moving columns without need: 30 * 1022 = 30660 bytes stay under the declared
// limit, so columnTypes must agree with ConvFieldType for each column, ID included, in both
// dialects.
TEST(TableColumnTypes, tablesThatFitKeepEveryType)
{
    // Columns of more than 255 bytes may leave the page, so these fit.
    const Fields fields = wideTable(30, 255);
    for (DestinationKind kind : {DestinationKind::MySql, DestinationKind::SqlServer}) {
        const SqlDialect &dialect = SqlDialect::of(kind);
        const QStringList types = dialect.columnTypes(fields, {});
        for (int i = 0; i < fields.count(); ++i)
            EXPECT_EQ(types[i], dialect.ConvFieldType(fields.item(i)));
    }
}

// Uses the same table that makes MySQL move columns to text, to show that the narrowing belongs to
// that dialect alone; all 89 text columns must keep nvarchar(50).
TEST(TableColumnTypes, sqlServerKeepsWideRowsAsTheyAre)
{
    const Fields fields = wideTable(89, 50);
    const QStringList types = SqlDialect::of(DestinationKind::SqlServer).columnTypes(fields, {});
    EXPECT_EQ(types.count(QStringLiteral("nvarchar(50)")), 89);
}

} // namespace
