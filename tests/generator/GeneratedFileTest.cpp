// Writes the benchmark database at a small size and reads it back with the
// mdbtools command-line tools: the tables listed, their row counts, their
// columns and primary keys, and every value of every row must be what the
// generator meant to write. A second, larger file makes the main table span
// enough pages for its usage map to be written by reference to map pages.
#include "BenchmarkData.h"

#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include "RequiredInCi.h"
#include "ToolRun.h"

using namespace Jet4;

namespace {

bool haveMdbTools()
{
    return !QStandardPaths::findExecutable("mdb-export").isEmpty() && !QStandardPaths::findExecutable("mdb-count").isEmpty()
           && !QStandardPaths::findExecutable("mdb-schema").isEmpty() && !QStandardPaths::findExecutable("mdb-tables").isEmpty();
}

// The type names mdb-schema prints in its "access" form.
QString accessTypeName(const ColumnDef &c)
{
    switch (c.type) {
    case TypeBoolean: return "Boolean NOT NULL";
    case TypeByte: return "Byte";
    case TypeInteger: return "Integer";
    case TypeLong: return "Long Integer";
    case TypeCurrency: return "Currency";
    case TypeSingle: return "Single";
    case TypeDouble: return "Double";
    case TypeDateTime: return "DateTime";
    case TypeText: return QString("Text (%1)").arg(c.maxChars);
    case TypeMemo: return "Memo/Hyperlink (255)";
    default: return "?";
    }
}

QDateTime fromJetDate(double days)
{
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc());
    return epoch.addSecs(std::llround(days * 86400.0));
}

// Compares one field of mdb-export's output with the value written; empty
// text stands for NULL. Returns a description of the difference, or nothing.
QString difference(const ColumnDef &c, const Value &written, const QString &read)
{
    if (std::holds_alternative<std::monostate>(written))
        return read.isEmpty() ? QString() : "NULL read as '" + read + "'";
    bool ok = true;
    switch (c.type) {
    case TypeBoolean:
        return read == (std::get<bool>(written) ? "1" : "0") ? QString() : "Yes/No read as " + read;
    case TypeByte:
    case TypeInteger:
    case TypeLong:
        return read.toLongLong(&ok) == std::get<std::int64_t>(written) && ok ? QString() : "integer read as " + read;
    case TypeCurrency: {
        const double expected = double(std::get<std::int64_t>(written)) / CurrencyScale;
        return std::fabs(read.toDouble(&ok) - expected) < 0.00005 && ok ? QString() : "currency read as " + read;
    }
    case TypeSingle:
        return std::fabs(read.toDouble(&ok) - std::get<double>(written)) < 0.0001 && ok ? QString() : "single read as " + read;
    case TypeDouble: {
        const double expected = std::get<double>(written);
        return std::fabs(read.toDouble(&ok) - expected) <= 1e-9 * std::max(1.0, std::fabs(expected)) && ok
                   ? QString() : "double read as " + read;
    }
    case TypeDateTime: {
        QDateTime got = QDateTime::fromString(read, "yyyy-MM-dd HH:mm:ss");
        got.setTimeZone(QTimeZone::utc());
        const QDateTime expected = fromJetDate(std::get<double>(written));
        return got.isValid() && std::llabs(got.secsTo(expected)) <= 1 ? QString()
                   : "date read as " + read + ", written " + expected.toString(Qt::ISODate);
    }
    case TypeText:
    case TypeMemo:
        return read == std::get<QString>(written) ? QString() : "text read as '" + read + "'";
    default:
        return "unexpected column type";
    }
}

class GeneratedFile : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!haveMdbTools())
            return;
        dir = std::make_unique<QTemporaryDir>();
        path = dir->filePath("bench.mdb");
        BenchmarkData::write(path, SmallRows);
    }
    static void TearDownTestSuite() { dir.reset(); }
    void SetUp() override
    {
        if (!haveMdbTools())
            TABVAULT_SKIP_UNLESS_CI() << "mdbtools (mdb-export, mdb-count, mdb-schema, mdb-tables) not installed";
    }

    static constexpr std::int64_t SmallRows = 1000;
    static inline std::unique_ptr<QTemporaryDir> dir;
    static inline QString path;
};

} // namespace

TEST_F(GeneratedFile, listsExactlyTheBenchmarkTables)
{
    const ToolRun r = runTool("mdb-tables", {"-1", path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList expected;
    for (const BenchmarkTable &t : BenchmarkData::tables(SmallRows))
        expected << t.schema.name;
    EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts), expected);
}

TEST_F(GeneratedFile, systemTablesAreMarkedAsSuch)
{
    const ToolRun r = runTool("mdb-tables", {"-1", "-S", path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const char *name : {"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships"})
        EXPECT_TRUE(r.out.split('\n').contains(name)) << name;
}

TEST_F(GeneratedFile, rowCountsAgree)
{
    for (const BenchmarkTable &t : BenchmarkData::tables(SmallRows)) {
        const ToolRun r = runTool("mdb-count", {path, t.schema.name});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.trimmed().toLongLong(), t.rowCount) << t.schema.name.toStdString();
    }
}

TEST_F(GeneratedFile, columnsAndPrimaryKeysAgree)
{
    for (const BenchmarkTable &t : BenchmarkData::tables(SmallRows)) {
        const ToolRun access = runTool("mdb-schema", {"-T", t.schema.name, path, "access"});
        ASSERT_EQ(access.exitCode, 0) << access.err.toStdString();
        QStringList columnLines;
        for (const QString &line : access.out.split('\n'))
            if (line.startsWith("\t["))
                columnLines << line.trimmed().remove(QRegularExpression(",$"));
        QStringList expected;
        for (const ColumnDef &c : t.schema.columns)
            expected << "[" + c.name + "]\t\t\t" + accessTypeName(c);
        EXPECT_EQ(columnLines, expected) << t.schema.name.toStdString();

        const ToolRun mysql = runTool("mdb-schema", {"-T", t.schema.name, path, "mysql"});
        const QString key = t.schema.columns[std::size_t(t.schema.primaryKeyColumn)].name;
        EXPECT_TRUE(mysql.out.contains("ALTER TABLE `" + t.schema.name + "` ADD PRIMARY KEY (`" + key + "`);"))
            << mysql.out.toStdString();
    }
}

TEST_F(GeneratedFile, everyValueReadsBackAsWritten)
{
    for (const BenchmarkTable &t : BenchmarkData::tables(SmallRows)) {
        const ToolRun r = runTool("mdb-export", {"-H", "-Q", "-d", "\t", "-T", "%Y-%m-%d %H:%M:%S", path, t.schema.name});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), t.rowCount) << t.schema.name.toStdString();
        int differences = 0;
        for (std::int64_t i = 0; i < t.rowCount && differences < 10; ++i) {
            const QStringList fields = lines[int(i)].split('\t');
            const std::vector<Value> written = t.row(i);
            ASSERT_EQ(fields.size(), qsizetype(written.size())) << lines[int(i)].toStdString();
            for (std::size_t c = 0; c < written.size(); ++c) {
                const QString d = difference(t.schema.columns[c], written[c], fields[qsizetype(c)]);
                if (!d.isEmpty()) {
                    ADD_FAILURE() << t.schema.name.toStdString() << " row " << i << " column "
                                  << t.schema.columns[c].name.toStdString() << ": " << d.toStdString();
                    ++differences;
                }
            }
        }
    }
}

TEST(GeneratedLargeFile, everyRowOfATableOnThousandsOfPagesIsFound)
{
    if (!haveMdbTools())
        TABVAULT_SKIP_UNLESS_CI() << "mdbtools not installed";
    // Enough rows for Orders to span more pages than an inline usage map covers.
    constexpr std::int64_t rows = 80000;
    QTemporaryDir dir;
    const QString path = dir.filePath("large.mdb");
    BenchmarkData::write(path, rows);
    const ToolRun count = runTool("mdb-count", {path, "Orders"});
    EXPECT_EQ(count.out.trimmed().toLongLong(), rows);
    const ToolRun r = runTool("mdb-export", {"-H", "-Q", "-d", "\t", path, "Orders"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), rows);
    // Rows come back in the order written: the key runs 1..rows without a gap.
    for (std::int64_t i = 0; i < rows; ++i)
        ASSERT_EQ(lines[int(i)].section('\t', 0, 0).toLongLong(), i + 1) << "row " << i;
}
