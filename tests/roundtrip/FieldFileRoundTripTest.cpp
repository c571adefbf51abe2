// Kinds of value that files from the field hold and that a file Access
// itself writes seldom does: Large Number columns at the edges of their
// range, Date/Time values with fractions of a second, NaN and the infinities
// in Double columns, and a required field that holds Nulls (a rule added
// after the rows were written). Each is a small file the benchmark's Jet
// writer makes, converted into MariaDB, PostgreSQL and a SQLite file and read
// back, and into a SQL Server script that the strict checker takes.
#include "Fixtures.h"
#include "ReadBack.h"
#include "ServerLogin.h"

#include "JetDatabaseWriter.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/ConnectionText.h"
#include "converter/Converter.h"
#include "engine/dialect/SqlDialect.h"
#include "engine/rows/RefusedRows.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <gtest/gtest.h>

namespace {

// A Date/Time as Access keeps it: days since 30 December 1899.
double dayNumber(const QDateTime &when, double extraMilliseconds = 0)
{
    return (double(when.toMSecsSinceEpoch()) + extraMilliseconds) / 86400000.0 + 25569.0;
}

QDateTime utc(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

TableSchema schema(const QString &name, std::vector<ColumnDef> columns)
{
    TableSchema table;
    table.name = name;
    table.columns = std::move(columns);
    table.primaryKeyColumn = 0;
    return table;
}

// The file every test converts, and what each of its tables holds.
void writeFieldFile(const QString &path)
{
    JetDatabaseWriter db(path);
    {
        TableWriter &t = db.beginTable(schema(QStringLiteral("Large Numbers"),
                                              {{QStringLiteral("ID"), Jet4::TypeLong}, {QStringLiteral("N"), Jet4::TypeBigInt}}));
        const std::int64_t values[] = {0, 42, -1, std::numeric_limits<std::int64_t>::min(),
                                       std::numeric_limits<std::int64_t>::max(), 9007199254740993};
        std::int64_t id = 0;
        for (const std::int64_t n : values)
            t.addRow({++id, n});
        t.addRow({++id, std::monostate()});
    }
    {
        TableWriter &t = db.beginTable(schema(QStringLiteral("Moments"),
                                              {{QStringLiteral("ID"), Jet4::TypeLong}, {QStringLiteral("T"), Jet4::TypeDateTime}}));
        t.addRow({std::int64_t(1), dayNumber(utc(2001, 1, 11, 1, 11, 21, 100))});
        t.addRow({std::int64_t(2), dayNumber(utc(2098, 10, 12, 21, 14, 15, 997))});
        t.addRow({std::int64_t(3), dayNumber(utc(2000, 1, 1, 0, 0, 0, 0))});
        t.addRow({std::int64_t(4), dayNumber(utc(1999, 12, 31, 23, 59, 59, 999))});
        // Finer than a millisecond: the one value that still changes.
        t.addRow({std::int64_t(5), dayNumber(utc(2010, 6, 30, 23, 59, 59, 999), 0.95)});
        t.addRow({std::int64_t(6), std::monostate()});
    }
    {
        TableWriter &t = db.beginTable(schema(QStringLiteral("Readings"),
                                              {{QStringLiteral("ID"), Jet4::TypeLong}, {QStringLiteral("ZLow"), Jet4::TypeDouble}}));
        t.addRow({std::int64_t(1), 1.5});
        t.addRow({std::int64_t(2), std::numeric_limits<double>::quiet_NaN()});
        t.addRow({std::int64_t(3), std::numeric_limits<double>::infinity()});
        t.addRow({std::int64_t(4), -std::numeric_limits<double>::infinity()});
        t.addRow({std::int64_t(5), std::monostate()});
    }
    {
        ColumnDef taxStatus{QStringLiteral("Tax Status"), Jet4::TypeByte};
        taxStatus.required = true;
        ColumnDef shipName{QStringLiteral("Ship Name"), Jet4::TypeText, 20};
        shipName.required = true;
        TableWriter &t = db.beginTable(schema(QStringLiteral("Orders"),
                                              {{QStringLiteral("Order ID"), Jet4::TypeLong}, taxStatus, shipName,
                                               {QStringLiteral("Notes"), Jet4::TypeMemo}}));
        t.addRow({std::int64_t(1), std::int64_t(1), QStringLiteral("Karen"), QStringLiteral("first")});
        t.addRow({std::int64_t(2), std::monostate(), QStringLiteral("Anna"), std::monostate()});
        t.addRow({std::int64_t(3), std::monostate(), QStringLiteral("Soo"), QStringLiteral("third")});
    }
    db.finish();
}

class KeptRows : public RefusedRows
{
public:
    QStringList statements;
    QStringList reasons;
    void rowRefused(const QString &, const QString &rowStatement, const QString &reason) override
    {
        statements << rowStatement;
        reasons << reason;
    }
};

struct Destination
{
    const char *name;
    DestinationKind kind;
    const char *login;           // the environment's prefix; null for a SQLite file
    const char *momentText;      // the destination's text of moments.t
    const char *typeQuery;       // %1 the table, %2 the column: its declared type
    const char *text;            // the type a value is cast to for its text
    char quote;                  // around a name with a blank
};

const Destination destinations[] = {
        {"MariaDb", DestinationKind::MySql, "TABVAULT_TEST_MYSQL", "DATE_FORMAT(t, '%Y-%m-%d %H:%i:%s.%f')",
         "SELECT DATA_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
         "AND TABLE_NAME = '%1' AND COLUMN_NAME = '%2'", "CHAR", '`'},
        {"PostgreSql", DestinationKind::PostgreSql, "TABVAULT_TEST_PG", "to_char(t, 'YYYY-MM-DD HH24:MI:SS.US')",
         "SELECT format_type(a.atttypid, a.atttypmod) FROM pg_attribute a WHERE a.attrelid = quote_ident('%1')::regclass "
         "AND a.attname = '%2'", "text", '"'},
        {"Sqlite", DestinationKind::Sqlite, nullptr, "strftime('%Y-%m-%d %H:%M:%f', t)",
         "SELECT type FROM pragma_table_info('%1') WHERE name = '%2'", "text", '"'},
};

class FieldFile : public testing::TestWithParam<Destination>
{
protected:
    void SetUp() override
    {
        writeFieldFile(folder.filePath(QStringLiteral("field.mdb")));
        ServerLogin login(GetParam().login);
        std::string why;
        READBACK_REQUIRE(login.isSet(&why), why);
        conv.setEventListener(&holder);
        conv.setRefusedRows(&kept);
        conv.setConvertDesign(true);
        conv.setDestinationKind(GetParam().kind);
        conv.SourceDB()->open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                              + ConnectionText::quoteValue(folder.filePath(QStringLiteral("field.mdb"))));
        database = GetParam().login ? QStringLiteral("tv_field_%1").arg(QCoreApplication::applicationPid())
                                    : folder.filePath(QStringLiteral("field.db"));
        ASSERT_TRUE(login.openNewDatabase(conv, holder.messages, database));
        opened = true;
    }

    void TearDown() override
    {
        if (!opened || !GetParam().login)
            return;
        ServerLogin login(GetParam().login);
        conv.DestinationDB()->close();
        QString maintenance = GetParam().kind == DestinationKind::PostgreSql ? QStringLiteral("postgres") : QString();
        if (isTrue(conv.OpenDestinationDB(login.host, login.user, login.password, login.port, maintenance)))
            login.dropDatabase(conv, database);
    }

    // The rows as one text, a row a line: a column's value is cast to text
    // first (a typed Null would otherwise read as 0).
    std::string rows(const QString &query) { return ReadBack::rowsOf(*conv.DestinationDB(), query).join(QLatin1Char('\n')).toStdString(); }
    QString asText(const QString &column) const
    {
        return QStringLiteral("COALESCE(CAST(%1 AS %2), 'null')").arg(column, QLatin1String(GetParam().text));
    }
    QString name(const QString &text) const
    {
        return QLatin1Char(GetParam().quote) + text + QLatin1Char(GetParam().quote);
    }
    QString typeOf(const QString &table, const QString &column)
    {
        return QString::fromStdString(rows(QString::fromLatin1(GetParam().typeQuery).arg(table, column))).toLower();
    }

    QTemporaryDir folder;
    CollectingHolder holder;
    KeptRows kept;
    Converter conv{holder, holder};
    QString database;
    bool opened = false;
};

TEST_P(FieldFile, largeNumbersArriveAsBigintValueForValue)
{
    const TableConversionResult result = conv.convertTable(QStringLiteral("Large Numbers"), VbTrue, VbTrue, VbFalse);
    EXPECT_FALSE(result.failed()) << result.firstRefusal.toStdString() << result.firstUnwritableValue.toStdString();
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(typeOf(QStringLiteral("large numbers"), QStringLiteral("n")), QStringLiteral("bigint"));
    EXPECT_EQ(rows(QStringLiteral("SELECT id, %1 FROM %2 ORDER BY id").arg(asText(QStringLiteral("n")), name(QStringLiteral("large numbers")))),
              "1|0\n2|42\n3|-1\n4|-9223372036854775808\n5|9223372036854775807\n6|9007199254740993\n7|null");
}

TEST_P(FieldFile, fractionsOfASecondArriveToTheMillisecondAndAFinerOneIsNamed)
{
    const TableConversionResult result = conv.convertTable(QStringLiteral("Moments"), VbTrue, VbTrue, VbFalse);
    EXPECT_FALSE(result.failed()) << result.firstRefusal.toStdString() << result.firstUnwritableValue.toStdString();
    QStringList moments;
    for (const QString &row : ReadBack::rowsOf(*conv.DestinationDB(), QStringLiteral("SELECT id, %1 FROM moments ORDER BY id")
                                                                          .arg(QLatin1String(GetParam().momentText))))
        moments << row.left(2 + 23);
    EXPECT_EQ(moments.join(QLatin1Char('\n')).toStdString(),
              "1|2001-01-11 01:11:21.100\n2|2098-10-12 21:14:15.997\n3|2000-01-01 00:00:00.000\n"
              "4|1999-12-31 23:59:59.999\n5|2010-07-01 00:00:00.000\n6|");
    ASSERT_EQ(result.warnings.size(), 1);
    EXPECT_TRUE(result.warnings[0].startsWith(QLatin1String("column 'T': 1 values have more fractional digits of a second "
                                                            "than the destination keeps (3) and were rounded, first: "
                                                            "2010-06-30 23:59:59.9999")))
            << result.warnings[0].toStdString();
    EXPECT_TRUE(result.warnings[0].endsWith(QLatin1String(" to 2010-07-01 00:00:00.000"))) << result.warnings[0].toStdString();
    const TableVerification verification = conv.VerifyTable(QStringLiteral("Moments"));
    EXPECT_EQ(verification.state, TableVerification::State::Verified) << verification.error.toStdString();
}

TEST_P(FieldFile, notANumberAndInfinitiesArriveWhereTheServerHoldsThemAndAreRefusedNamedElsewhere)
{
    const TableConversionResult result = conv.convertTable(QStringLiteral("Readings"), VbTrue, VbTrue, VbFalse);
    const QString zlow = QStringLiteral("SELECT id, CASE WHEN zlow IS NULL THEN 'null' WHEN zlow > 1e308 THEN 'inf' "
                                        "WHEN zlow < -1e308 THEN '-inf' ELSE CAST(zlow AS %1) END FROM readings ORDER BY id")
                                .arg(QLatin1String(GetParam().text));
    switch (GetParam().kind) {
    case DestinationKind::PostgreSql:
        EXPECT_FALSE(result.failed()) << result.firstRefusal.toStdString() << result.firstUnwritableValue.toStdString();
        // PostgreSQL orders NaN above every number and calls it equal to itself.
        EXPECT_EQ(rows(QStringLiteral("SELECT id, %1 FROM readings ORDER BY id").arg(asText(QStringLiteral("zlow")))),
                  "1|1.5\n2|NaN\n3|Infinity\n4|-Infinity\n5|null");
        // The verification takes NaN for NaN, whatever bits the server gives it.
        {
            const TableVerification verification = conv.VerifyTable(QStringLiteral("Readings"));
            EXPECT_EQ(verification.state, TableVerification::State::Verified) << verification.error.toStdString();
        }
        EXPECT_TRUE(kept.statements.isEmpty());
        break;
    case DestinationKind::Sqlite:
        // SQLite has no NaN (it would keep NULL): that row alone is refused, naming it.
        EXPECT_TRUE(result.failed());
        EXPECT_EQ(result.rowsWritten, 4);
        EXPECT_EQ(result.rowsRefused, 1);
        EXPECT_EQ(rows(zlow), "1|1.5\n3|inf\n4|-inf\n5|null");
        EXPECT_EQ(kept.reasons, QStringList{QStringLiteral("column ZLow: NaN is not a number SQLite can hold")});
        break;
    default:
        EXPECT_TRUE(result.failed());
        EXPECT_EQ(result.rowsWritten, 2);
        EXPECT_EQ(result.rowsRefused, 3);
        EXPECT_EQ(result.unwritableValues, 3);
        EXPECT_EQ(rows(zlow), "1|1.5\n5|null");
        EXPECT_EQ(kept.reasons, (QStringList{QStringLiteral("column ZLow: NaN is not a number MySQL can hold"),
                                             QStringLiteral("column ZLow: Infinity is not a number MySQL can hold"),
                                             QStringLiteral("column ZLow: -Infinity is not a number MySQL can hold")}));
        EXPECT_EQ(kept.statements, (QStringList{QStringLiteral("Insert into readings values('2','NaN');"),
                                                QStringLiteral("Insert into readings values('3','Infinity');"),
                                                QStringLiteral("Insert into readings values('4','-Infinity');")}));
        break;
    }
}

TEST_P(FieldFile, aRequiredFieldHoldingNullsStaysNullableAndEveryRowArrives)
{
    const TableConversionResult result = conv.convertTable(QStringLiteral("Orders"), VbTrue, VbTrue, VbFalse);
    EXPECT_FALSE(result.failed()) << result.firstRefusal.toStdString();
    EXPECT_EQ(result.rowsWritten, 3);
    EXPECT_TRUE(result.designGaps.contains(
            QStringLiteral("required field 'Tax Status' stays nullable: it holds Nulls in the source")))
            << result.designGaps.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(result.designGaps.join(QLatin1Char('\n')).contains(QLatin1String("Ship Name")));
    EXPECT_EQ(rows(QStringLiteral("SELECT %1, %2, %3 FROM orders ORDER BY 1")
                           .arg(name(QStringLiteral("order id")), asText(name(QStringLiteral("tax status"))),
                                name(QStringLiteral("ship name")))),
              "1|1|Karen\n2|null|Anna\n3|null|Soo");
    // The field without Nulls keeps its rule.
    const QString nullable = GetParam().kind == DestinationKind::Sqlite
            ? QStringLiteral("SELECT name, \"notnull\" FROM pragma_table_info('orders') WHERE name IN ('tax status', 'ship name') ORDER BY name")
            : QStringLiteral("SELECT column_name, is_nullable FROM information_schema.columns WHERE table_name = 'orders' "
                             "AND column_name IN ('tax status', 'ship name') %1 ORDER BY column_name")
                      .arg(GetParam().kind == DestinationKind::MySql ? QStringLiteral("AND table_schema = DATABASE()")
                                                                     : QStringLiteral("AND table_schema = current_schema()"));
    EXPECT_EQ(rows(nullable), GetParam().kind == DestinationKind::Sqlite ? "ship name|1\ntax status|0"
                                                                         : "ship name|NO\ntax status|YES");
}

INSTANTIATE_TEST_SUITE_P(Destinations, FieldFile, testing::ValuesIn(destinations),
                         [](const testing::TestParamInfo<Destination> &info) { return std::string(info.param.name); });

// The same file as a SQL Server script: every statement passes the strict
// checker, Large Numbers are bigint, dates keep their milliseconds, and the
// rows whose double SQL Server cannot hold are refused, not written.
TEST(FieldFileSqlServerScript, passesTheStrictCheckerValueForValue)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("field.mdb"));
    writeFieldFile(path);
    CollectingHolder holder;
    Converter conv(holder, holder);
    conv.setEventListener(&holder);
    conv.setConvertDesign(true);
    conv.setDestinationKind(DestinationKind::SqlServer);
    conv.SourceDB()->open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + ConnectionText::quoteValue(path));
    QStringList statements = conv.dialect().sessionStatements();
    for (const QString &table : {QStringLiteral("Large Numbers"), QStringLiteral("Moments"), QStringLiteral("Readings"),
                                 QStringLiteral("Orders")}) {
        holder.reported.clear();
        const TableConversionResult result = conv.convertTable(table, VbTrue, VbTrue, VbTrue);
        EXPECT_EQ(result.failed(), table == QLatin1String("Readings")) << table.toStdString();
        statements << holder.reported;
    }
    EXPECT_TRUE(ReadBack::passesStrictSqlServerCheck(statements));
    const QString script = statements.join(QLatin1Char('\n'));
    for (const char *expected : {"[large numbers]( id int NOT NULL ,  n bigint )", "values('4','-9223372036854775808');",
                                 "values('5','9223372036854775807');", "values('6','9007199254740993');",
                                 "moments( id int NOT NULL ,  t datetime2(3) )", "values('1','2001-01-11 01:11:21.100');",
                                 "values('2','2098-10-12 21:14:15.997');", "values('3','2000-01-01 00:00:00');",
                                 "values('5','2010-07-01 00:00:00.000');", "readings values('1','1.5');",
                                 "readings values('5',NULL);", "[tax status] tinyint ,", "[ship name] nvarchar(20) NOT NULL"})
        EXPECT_TRUE(script.contains(QLatin1String(expected))) << expected << "\n" << script.toStdString();
    // SQL Server's float has no NaN and no infinity: those rows are refused, not written.
    for (const char *refused : {"'NaN'", "'Infinity'", "'-Infinity'"})
        EXPECT_FALSE(script.contains(QLatin1String(refused))) << refused;
}

} // namespace
