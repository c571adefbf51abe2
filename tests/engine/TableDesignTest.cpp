// The design of a table through the converter, over in-memory databases:
// identity and counters, required fields, defaults and CHECK constraints in
// each dialect, what is named when it does not carry over, and that with
// the design off the statements are those of the table alone.
#include "connectivity/access/Connection.h"
#include "converter/Converter.h"
#include "converter/MessagePresenter.h"
#include "engine/core/ConversionEvents.h"
#include "engine/core/EventPump.h"
#include "memory/MemoryDatabase.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using namespace Ado;

// One object takes all three roles, so reported statements, error messages and the statements seen
// by the destination's hook land in a single list in the order they happen. The prefix of an entry
// tells where it came from.
class Recorder : public ConversionEvents, public EventPump, public MessagePresenter
{
public:
    QStringList timeline;
    void Progress(qint32 &) override {}
    void ExecuteInfo(QString &StrSQL) override { timeline << QStringLiteral("reported ") + StrSQL; }
    void processPendingEvents() override {}
    void critical(const QString &text) override { timeline << QStringLiteral("critical ") + text; }

    // Picks the reported statements out of the timeline and strips the prefix. The 9 is the length
    // of "reported " with its blank, so "reported Drop table" yields "Drop table"; a changed
    // prefix needs a changed number here.
    QStringList reported() const
    {
        QStringList found;
        for (const QString &entry : timeline)
            if (entry.startsWith(QLatin1String("reported ")))
                found << entry.mid(9);
        return found;
    }
};

// Every test runs once per destination dialect. SetUp builds one Orders table whose fields each
// exercise a different part of the design, and the tests compare what the recorder heard with the
// statements expected for that dialect.
class TableDesign : public testing::TestWithParam<DestinationKind>
{
protected:
    void SetUp() override
    {
        source = std::make_shared<MemoryDatabase>();
        destination = std::make_shared<MemoryDatabase>();
        // The hook notes a statement before deciding on it, so refused statements are in the
        // timeline too. A returned text is the refusal message, nullopt lets the statement pass.
        // It reads refuseChecks at the time of the call, so a test can still set the flag after
        // SetUp has run.
        destination->refusal = [this](const QString &sql) -> std::optional<QString> {
            recorder.timeline << QStringLiteral("executed ") + sql;
            // The blanks around the word keep the match to the clause itself, as in "ck_orders_qty
            // CHECK (qty > 0)".
            if (sql.contains(QLatin1String(" CHECK ")) && refuseChecks)
                return QStringLiteral("check refused");
            return std::nullopt;
        };
        // The published names are the ones the connection strings below give as Data Source, so
        // publishing comes before opening.
        MemoryDatabase::publish(QStringLiteral("design-source"), source);
        MemoryDatabase::publish(QStringLiteral("design-destination"), destination);
        conv.setEventListener(&recorder);
        conv.setDestinationKind(GetParam());
        conv.SourceDB()->open(QStringLiteral("Provider=Tabvault.Memory;Data Source=design-source"));
        conv.DestinationDB()->open(QStringLiteral("Provider=Tabvault.Memory;Data Source=design-destination"));

        MemoryTable table;
        table.name = QStringLiteral("Orders");
        table.columns = {ColumnInfo{QStringLiteral("ID"), adInteger, 4, 0, 0, true},
                         ColumnInfo{QStringLiteral("Customer"), adVarWChar, 5, 0, 0, true},
                         ColumnInfo{QStringLiteral("Qty"), adSmallInt, 2, 0, 0, true},
                         ColumnInfo{QStringLiteral("Note"), adVarWChar, 20, 0, 0, true}};
        // The keys 7 and 9 are neither consecutive nor start at 1, so rows renumbered by a counter
        // would show up in the expected inserts. The second row leaves Note Null, which conflicts
        // with its required flag below.
        table.rows = {{7, QStringLiteral("ALFKI"), 1, QStringLiteral("a")}, {9, QStringLiteral("BONAP"), 2, QVariant()}};
        source->tables.append(table);
        // This index is where the expected ADD PRIMARY KEY (id) comes from. It is not part of the
        // column design, so it stays in force when a test clears that.
        source->indexRows.append({QStringLiteral("Orders"), QStringLiteral("PrimaryKey"), true, true, QStringLiteral("ID")});
        // After table and column come the required flag and the default; the sixth value marks ID
        // as the counter. Tests address these entries by position, so Qty has to stay at index 2.
        source->columnDesign = {
                {QStringLiteral("Orders"), QStringLiteral("ID"), false, QString(), QString(), true, false},
                {QStringLiteral("Orders"), QStringLiteral("Customer"), true, QString(), QString(), false, false},
                {QStringLiteral("Orders"), QStringLiteral("Qty"), true, QStringLiteral("1"), QString(), false, false},
                // Required, but row 2 holds a Null.
                {QStringLiteral("Orders"), QStringLiteral("Note"), true, QStringLiteral("=Foo()"), QString(), false, false}};
        // The first rule belongs to Qty and can be translated. The second has no column name,
        // which makes it a rule of the table, and it refers to a field that Orders does not have,
        // so it has to end up among the gaps.
        source->checkRows = {{QStringLiteral("Orders"), QStringLiteral("Qty"), QStringLiteral(">0"), QString()},
                             {QStringLiteral("Orders"), QString(), QStringLiteral("[Nowhere]>1"), QString()}};
    }
    // Published names live outside the fixture, so they are taken back here; the next test
    // publishes its own databases under the same two names.
    void TearDown() override
    {
        MemoryDatabase::withdraw(QStringLiteral("design-source"));
        MemoryDatabase::withdraw(QStringLiteral("design-destination"));
    }

    bool mySql() const { return GetParam() == DestinationKind::MySql; }

    // Sets the design switch on every call, so one test can convert with it off and then on. It is
    // bound to Orders; a test with another table calls the converter itself.
    TableConversionResult convert(bool design, VbBoolean withData = VbTrue)
    {
        conv.setConvertDesign(design);
        return conv.convertTable(QStringLiteral("Orders"), withData, VbTrue, VbFalse);
    }

    std::shared_ptr<MemoryDatabase> source;
    std::shared_ptr<MemoryDatabase> destination;
    bool refuseChecks = false;
    Recorder recorder;
    // The recorder must be declared before the converter, which takes it in its initialiser for
    // two of its roles and is destroyed first. The third role, event listener, is set in SetUp.
    Converter conv{recorder, recorder};
};

// The generated name ends the test name, so a failure shows its dialect. GoogleTest accepts only
// letters, digits and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Dialects, TableDesign, testing::Values(DestinationKind::MySql, DestinationKind::SqlServer),
                         [](const testing::TestParamInfo<DestinationKind> &info) {
                             return std::string(info.param == DestinationKind::MySql ? "MySql" : "SqlServer");
                         });

TEST_P(TableDesign, offGivesExactlyTheStatementsOfATableWithoutDesign)
{
    const TableConversionResult off = convert(false);
    // Copied before the timeline is cleared for the second run.
    const QStringList withDesignOff = recorder.timeline;
    EXPECT_TRUE(off.notCarriedOver.isEmpty());

    recorder.timeline.clear();
    // The second run has the design switched on but nothing to carry over. Whole timelines are
    // compared, so executed statements and messages must match as well as reported ones.
    source->columnDesign.clear();
    source->checkRows.clear();
    convert(true);
    EXPECT_EQ(withDesignOff, recorder.timeline);
}

TEST_P(TableDesign, carriesIdentityRequiredDefaultsAndChecks)
{
    const TableConversionResult result = convert(true);
    EXPECT_FALSE(result.failed()) << result.firstRefusal.toStdString();
    const QStringList reported = recorder.reported();
    // MySQL accepts AUTO_INCREMENT only on a key column, so id starts as a plain int and gets it
    // by MODIFY after the primary key exists. SQL Server cannot add IDENTITY to an existing
    // column, so it stands in the create. Note has no NOT NULL in either, because of the Null in
    // the second row.
    const QString create = mySql()
            ? QStringLiteral("Create table orders( id int NOT NULL ,  customer varchar(5) NOT NULL ,  qty smallint NOT NULL DEFAULT 1 ,  note varchar(20) ) CHARACTER SET utf8mb4")
            : QStringLiteral("Create table orders( id int IDENTITY(1,1) NOT NULL ,  customer nvarchar(5) NOT NULL ,  qty smallint NOT NULL DEFAULT 1 ,  note nvarchar(20) ) ");
    QStringList expected{QStringLiteral("Drop table if exists orders;"), create};
    if (mySql()) {
        expected << QStringLiteral("Insert into orders values('7','ALFKI','1','a');")
                 << QStringLiteral("Insert into orders values('9','BONAP','2',NULL);")
                 << QStringLiteral("ALTER TABLE orders ADD PRIMARY KEY (id)")
                 << QStringLiteral("ALTER TABLE orders MODIFY id int NOT NULL AUTO_INCREMENT");
    } else {
        // The rows keep their keys; the counter then goes on after the largest.
        expected << QStringLiteral("SET IDENTITY_INSERT orders ON")
                 << QStringLiteral("Insert into orders (id,customer,qty,note) values('7',N'ALFKI','1',N'a');")
                 << QStringLiteral("Insert into orders (id,customer,qty,note) values('9',N'BONAP','2',NULL);")
                 << QStringLiteral("SET IDENTITY_INSERT orders OFF")
                 << QStringLiteral("ALTER TABLE orders ADD PRIMARY KEY (id)");
    }
    // The rule ">0" has no left side, so the column is put in front of it: "qty > 0". The
    // constraint comes last, after the rows and the key.
    expected << QStringLiteral("ALTER TABLE orders ADD CONSTRAINT ck_orders_qty CHECK (qty > 0)");
    EXPECT_EQ(reported, expected);

    // Everything else is named: the Null in a required field, the default
    // and the rule that do not translate.
    ASSERT_EQ(result.designGaps.size(), 3) << result.designGaps.join(QLatin1Char('\n')).toStdString();
    // The gaps are checked by position, so their order counts: the required field, then the
    // default, then the rule. For the last two only the beginning is compared, which leaves the
    // reason in parentheses open.
    EXPECT_EQ(result.designGaps[0], QStringLiteral("required field 'Note' stays nullable: it holds Nulls in the source"));
    EXPECT_TRUE(result.designGaps[1].startsWith(QLatin1String("default not converted: column 'Note', =Foo() (")));
    EXPECT_TRUE(result.designGaps[2].startsWith(QLatin1String("validation rule of the table, [Nowhere]>1 not converted (")));
}

TEST_P(TableDesign, withoutRowsARequiredFieldIsNotNullAndNoRowStatementComes)
{
    // With no rows copied, the Null in the second row never reaches the destination, so Note can
    // be NOT NULL here although it stays nullable in the test above.
    convert(true, VbFalse);
    const QStringList reported = recorder.reported();
    ASSERT_GE(reported.size(), 2);
    // Entry 0 is the drop and entry 1 the create. The closing ") " fits both dialects, since MySQL
    // goes on with the character set after it.
    EXPECT_TRUE(reported[1].contains(mySql() ? QLatin1String("note varchar(20) NOT NULL ) ")
                                             : QLatin1String("note nvarchar(20) NOT NULL ) ")))
            << reported[1].toStdString();
    for (const QString &statement : reported)
        EXPECT_FALSE(statement.contains(QLatin1String("IDENTITY_INSERT"))) << statement.toStdString();
}

// Other sources than Access can hold a Null in a required Yes/No field: the
// check for Nulls covers every kind of column, and such a field stays
// nullable and is named, as a text field does.
TEST_P(TableDesign, aRequiredFieldOfAnyKindHoldingNullsStaysNullable)
{
    MemoryTable table;
    table.name = QStringLiteral("Flags");
    table.columns = {ColumnInfo{QStringLiteral("ID"), adInteger, 4, 0, 0, true},
                     ColumnInfo{QStringLiteral("Done"), adBoolean, 2, 0, 0, true},
                     ColumnInfo{QStringLiteral("Shipped"), adBoolean, 2, 0, 0, true}};
    // Done holds a Null in the second row, while Shipped holds false and true. A false must not be
    // taken for a Null, so Shipped keeps its NOT NULL.
    table.rows = {{1, true, false}, {2, QVariant(), true}};
    source->tables.append(table);
    source->columnDesign.append({QStringLiteral("Flags"), QStringLiteral("Done"), true, QString(), QString(), false,
                                 false, adBoolean});
    source->columnDesign.append({QStringLiteral("Flags"), QStringLiteral("Shipped"), true, QString(), QString(), false,
                                 false, adBoolean});
    conv.setConvertDesign(true);
    const TableConversionResult result = conv.convertTable(QStringLiteral("Flags"), VbTrue, VbTrue, VbFalse);
    const QStringList reported = recorder.reported();
    ASSERT_GE(reported.size(), 2);
    EXPECT_EQ(reported[1], mySql() ? QStringLiteral("Create table flags( id int ,  done tinyint(1) ,  shipped tinyint(1) NOT NULL ) CHARACTER SET utf8mb4")
                                   : QStringLiteral("Create table flags( id int ,  done bit ,  shipped bit NOT NULL ) "));
    // The whole list is compared, so a gap naming Shipped as well would fail the test.
    EXPECT_EQ(result.designGaps,
              QStringList{QStringLiteral("required field 'Done' stays nullable: it holds Nulls in the source")});
}

TEST_P(TableDesign, aRefusedCheckIsNamedAndFailsNothing)
{
    refuseChecks = true;
    const TableConversionResult result = convert(true);
    EXPECT_FALSE(result.failed());
    // The check is added after the rows are written, so its refusal leaves both of them counted.
    EXPECT_EQ(result.rowsWritten, 2);
    EXPECT_TRUE(result.designGaps.contains(
            QStringLiteral("validation rule of column 'Qty', >0 refused by the server: check refused")))
            << result.designGaps.join(QLatin1Char('\n')).toStdString();
}

} // namespace

namespace {

TEST_P(TableDesign, descriptionsBecomeCommentsOfTheDialect)
{
    // The apostrophe tests the quoting: it must come out doubled in the SQL of both dialects.
    source->tables[0].description = QStringLiteral("Orders' list");
    source->columnDesign[2].description = QStringLiteral("How many\nof them");
    const TableConversionResult result = convert(true);
    const QStringList reported = recorder.reported();
    if (mySql()) {
        // The doubled backslash in the C++ literal stands for one in the SQL: the line break is
        // written as the escape \n, which MySQL turns back into a break. The column's comment is
        // part of the create, while the table's is a statement of its own.
        EXPECT_TRUE(reported[1].contains(QLatin1String(" qty smallint NOT NULL DEFAULT 1 COMMENT 'How many\\nof them' ,")))
                << reported[1].toStdString();
        EXPECT_TRUE(reported.contains(QStringLiteral("ALTER TABLE orders COMMENT = 'Orders'' list'")));
    } else {
        EXPECT_TRUE(reported.contains(QStringLiteral(
                "EXEC sp_addextendedproperty @name = N'MS_Description', @value = N'Orders'' list', @level0type = "
                "N'SCHEMA', @level0name = N'dbo', @level1type = N'TABLE', @level1name = N'orders'")));
        // A constant is needed there, so the line break becomes a blank, and the log says so.
        EXPECT_TRUE(reported.contains(QStringLiteral(
                "EXEC sp_addextendedproperty @name = N'MS_Description', @value = N'How many of them', @level0type = "
                "N'SCHEMA', @level0name = N'dbo', @level1type = N'TABLE', @level1name = N'orders', "
                "@level2type = N'COLUMN', @level2name = N'qty'")));
        EXPECT_TRUE(result.designGaps.contains(
                QStringLiteral("description of column 'Qty': its line breaks are written as blanks")));
    }
}

} // namespace
