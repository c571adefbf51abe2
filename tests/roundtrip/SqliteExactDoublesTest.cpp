// Doubles and singles into a SQLite file keep every bit: random bit patterns
// and numbers of a few decimals (seeded, so a failure repeats) and the edges
// of the range, converted from an in-memory source and read back. SQLite
// reads some decimal texts to the neighbouring double, so this holds only
// because those values are written as exact expressions.
#include "Fixtures.h"
#include "ReadBack.h"

#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Connection.h"
#include "connectivity/access/Recordset.h"
#include "converter/Converter.h"
#include "memory/MemoryDatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <gtest/gtest.h>

namespace {

// The size the list of doubles is filled up to, edge values included. A pass of the filling loop
// can add two values, so the list may end one above it, at 60001.
const qint64 randomRows = 60000;

QList<double> edgeDoubles()
{
    using limits = std::numeric_limits<double>;
    // Several literals meet in one double: 9007199254740993 is 2^53 + 1, which has no double of
    // its own and rounds to 9007199254740992, and 5e-324 is denorm_min. 2.2250738585072009e-308
    // lies just below limits::min(), so it is subnormal.
    return {0.1, 0.3, 1.0 / 3.0, 98278.53, 1e-300, 1e300, limits::max(), -limits::max(), limits::min(),
            limits::denorm_min(), 9007199254740993.0, 9007199254740992.0, 4503599627370497.5, 2.2250738585072009e-308,
            1.7976931348623157e308, 5e-324, 123456789012345.67, 0.0, 42.0};
}

quint64 bitsOf(double value)
{
    // memcpy is the defined way to see a double's bits; reading them through a cast pointer would
    // break the aliasing rules.
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(SqliteExactDoubles, everyBitOfEveryDoubleAndSingleArrives)
{
    const QList<double> edges = edgeDoubles();
    std::mt19937_64 random(17);
    QList<double> doubles = edges;
    // Random bit patterns, and numbers as data holds them: a few decimals.
    std::uniform_int_distribution<int> decimals(0, 6);
    std::uniform_int_distribution<int> magnitude(-3, 12);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    while (doubles.size() < randomRows) {
        quint64 bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // A pattern with every exponent bit set is an infinity or a NaN and is left out. The
        // decimal number below is added in any case, so each pass makes the list longer.
        if (std::isfinite(value))
            doubles.append(value);
        const QString text = QString::number(unit(random) * std::pow(10.0, magnitude(random)), 'f', decimals(random));
        doubles.append(text.toDouble());
    }
    auto source = std::make_shared<MemoryDatabase>();
    MemoryTable table;
    table.name = QStringLiteral("Numbers");
    table.columns = {ColumnInfo{QStringLiteral("ID"), Ado::adInteger, 4, 0, 0},
                     ColumnInfo{QStringLiteral("D"), Ado::adDouble, 8, 0, 0},
                     ColumnInfo{QStringLiteral("S"), Ado::adSingle, 4, 0, 0}};
    // The ID is the index into both doubles and table.rows, which is how the reading loop finds
    // the expected values again.
    for (qsizetype i = 0; i < doubles.size(); ++i) {
        const float single = float(doubles[i]);
        // A double beyond the range of float, such as 1e300, turns infinite when narrowed; 0.5
        // takes its place so that S holds a finite number in every row.
        table.rows.append({qint32(i), doubles[i], std::isfinite(single) ? QVariant(single) : QVariant(0.5f)});
    }
    source->tables.append(table);
    const QString sourceName = QStringLiteral("numbers-%1").arg(QCoreApplication::applicationPid());
    MemoryDatabase::publish(sourceName, source);

    CollectingHolder holder;
    Converter conv(holder, holder);
    conv.setDestinationKind(DestinationKind::Sqlite);
    conv.SourceDB()->open(QStringLiteral("Provider=Tabvault.Memory;Data Source=") + sourceName);
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("numbers.db"));
    QString none;
    qint32 noPort = 0;
    ASSERT_TRUE(isTrue(conv.OpenDestinationDB(path, none, none, noPort, path)));
    conv.createDB(path);
    const TableConversionResult result = conv.convertTable(table.name, VbTrue, VbTrue, VbFalse);
    // Withdrawn before the assertion, because a failing ASSERT leaves the test at once and would
    // keep the source published.
    MemoryDatabase::withdraw(sourceName);
    ASSERT_FALSE(result.failed()) << result.firstRefusal.toStdString() << result.firstUnwritableValue.toStdString();

    Recordset rows;
    rows.open(QStringLiteral("SELECT id, d, s FROM numbers ORDER BY id"), *conv.DestinationDB());
    qsizetype read = 0, wrongDoubles = 0, wrongSingles = 0;
    std::string first;
    while (!rows.eof()) {
        const qsizetype id = rows.fields().item(0).value().toLongLong();
        const double d = rows.fields().item(1).value().toDouble();
        const float s = float(rows.fields().item(2).value().toDouble());
        // Taken from the row and not from doubles[id], so that the 0.5 put in for an infinite
        // single is what is expected.
        const float expectedSingle = table.rows[id][2].toFloat();
        // Bits are compared, so a neighbouring double counts as wrong. Only the sign of zero is
        // let go: -0.0 read as 0.0 passes.
        if (bitsOf(d) != bitsOf(doubles[id]) && !(d == 0 && doubles[id] == 0)) {
            // Only the first mismatch is described, with 17 significant digits, enough to tell any
            // two doubles apart.
            if (wrongDoubles++ == 0)
                first = QString::number(doubles[id], 'g', 17).toStdString() + " read as "
                        + QString::number(d, 'g', 17).toStdString();
        }
        if (std::memcmp(&s, &expectedSingle, sizeof s) != 0 && !(s == 0 && expectedSingle == 0))
            ++wrongSingles;
        ++read;
        rows.moveNext();
    }
    rows.close();
    // The loop checks only rows that came back; this count is what notices a lost one.
    EXPECT_EQ(read, doubles.size());
    EXPECT_EQ(wrongDoubles, 0) << "first: " << first;
    EXPECT_EQ(wrongSingles, 0);
}

} // namespace
