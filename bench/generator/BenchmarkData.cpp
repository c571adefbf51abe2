// Table shapes chosen to cover what a conversion meets: a long main table with
// every common type, nulls, quotes, non-ASCII text and memos both short and
// long; a small lookup table; a narrow numeric one; a wide one; an empty one;
// names with blanks.
#include "BenchmarkData.h"

#include "JetDatabaseWriter.h"

#include <QStringList>

using namespace Jet4;

namespace {

// Builds five tables whose cells are computed from the row number by a bit-mixing hash, and
// streams them into a database file. tables() pairs each schema with a row count and a row
// function that captures nothing; write() asks that function for one row at a time and hands it
// straight to the table's writer. hashOf() gives a cell its number from row, column and table, and
// modulo steps turn that into a value. There is no random state, so rows come out the same in
// whatever order they are asked for. Reordering or resizing a word list, or changing a hash
// argument, alters the data.
std::uint64_t mix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
// Within one table two cells could share an input only if their columns differed by a multiple of
// 131, since 131 and 7 have no common factor; the widest table has 21 columns.
std::uint64_t hashOf(std::int64_t row, int column, int table) { return mix(std::uint64_t(row) * 131 + std::uint64_t(column) * 7 + std::uint64_t(table) * 1000003ull); }

const QStringList &surnames()
{
    static const QStringList names = {"Smith",   "Müller",  "O'Brien", "García",   "Nguyen",  "Østergaard",
                                      "Dubois",  "Rossi",   "Kowalski", "Ångström", "Schäfer", "Papadopoulos",
                                      "Janssen", "Novák",   "Silva",   "Łukasz",   "Ελληνική", "Zhang"};
    return names;
}
const QStringList &words()
{
    static const QStringList list = {"delivery", "invoice", "customer", "called", "again", "about", "the",
                                     "order",    "parcel",  "arrived",  "late",   "paid",  "by",    "cheque",
                                     "café",     "naïve",   "crème",    "50%",    "discount", "\"rush\""};
    return list;
}

// Adds whole words until the minimum is reached, so the text can overshoot: with 12, "the paid"
// (8) is too short and "the paid delivery" (17) ends the loop. The longest word has 8 characters,
// which keeps the result within minChars + 8. A minimum of 0 gives an empty string.
QString sentence(std::uint64_t h, int minChars)
{
    QString s;
    while (s.size() < minChars) {
        if (!s.isEmpty())
            s += ' ';
        s += words()[int(h % std::uint64_t(words().size()))];
        h = mix(h);
    }
    return s;
}

// 1 January 1995 and 10,000 days on, to the second.
double dateOf(std::uint64_t h) { return 34700.0 + double(h % 10000) + double((h >> 20) % 86400) / 86400.0; }

BenchmarkTable orders(std::int64_t rows)
{
    TableSchema s{"Orders",
                  {{"OrderID", TypeLong},
                   {"Customer", TypeText, 50},
                   {"Price", TypeDouble},
                   {"Amount", TypeCurrency},
                   {"Order Date", TypeDateTime},
                   {"Paid", TypeBoolean, 0, false},
                   {"Notes", TypeMemo}},
                  0};
    return {s, rows, [](std::int64_t i) {
                std::vector<Value> v(7);
                v[0] = std::int64_t(i + 1);
                // Rows 100, 201, 302 and so on leave the element as constructed, which stands for
                // a null.
                if (i % 101 != 100)
                    v[1] = surnames()[int(hashOf(i, 1, 1) % std::uint64_t(surnames().size()))] + " & Co "
                           + QString::number(i % 100000);
                v[2] = double(hashOf(i, 2, 1) % 10000000) / 100.0;
                // The cast comes before the subtraction so that the result can go negative instead
                // of wrapping: -1000000000 to 999999999, or -100000.0000 to 99999.9999 in the
                // format's ten-thousandths.
                v[3] = std::int64_t(hashOf(i, 3, 1) % 2000000000ull) - 1000000000;
                v[4] = dateOf(hashOf(i, 4, 1));
                v[5] = bool(hashOf(i, 5, 1) & 1);
                if (i % 7 != 3) {
                    const std::uint64_t h = hashOf(i, 6, 1);
                    // Every fifth row gets a long memo with a minimum of 200 to 1499 characters,
                    // the others a short one. With the overshoot the longest is 1507 characters,
                    // 3014 bytes even as UTF-16, so it stays below a page.
                    v[6] = i % 5 == 0 ? sentence(h, 200 + int(h % 1300)) : "Order " + QString::number(i) + ": " + sentence(h, 12);
                }
                return v;
            }};
}

BenchmarkTable customers(std::int64_t rows)
{
    TableSchema s{"Customers",
                  {{"CustomerID", TypeLong},
                   {"CompanyName", TypeText, 50},
                   {"City", TypeText, 30},
                   {"Country", TypeText, 30},
                   {"Phone", TypeText, 24}},
                  0};
    return {s, rows, [](std::int64_t i) {
                static const QStringList cities = {"Zürich", "São Paulo", "København", "Berlin", "Αθήνα", "Lyon", "Kraków"};
                static const QStringList countries = {"Switzerland", "Brazil", "Denmark", "Germany", "Greece", "France", "Poland"};
                // One index serves both lists, so a city gets its own country; the lists must keep
                // the same length and order.
                const int place = int(hashOf(i, 2, 2) % std::uint64_t(cities.size()));
                std::vector<Value> v(5);
                v[0] = std::int64_t(i + 1);
                v[1] = surnames()[int(hashOf(i, 1, 2) % std::uint64_t(surnames().size()))] + " Trading " + QString::number(i);
                v[2] = cities[place];
                v[3] = countries[place];
                if (i % 3 != 1)
                    v[4] = "+41 " + QString::number(hashOf(i, 4, 2) % 1000000000ull);
                return v;
            }};
}

BenchmarkTable readings(std::int64_t rows)
{
    TableSchema s{"Sensor Readings",
                  {{"ReadingID", TypeLong},
                   {"SensorID", TypeInteger},
                   {"Reading", TypeSingle},
                   {"Quality", TypeByte},
                   {"Taken At", TypeDateTime}},
                  0};
    return {s, rows, [](std::int64_t i) {
                std::vector<Value> v(5);
                v[0] = std::int64_t(i + 1);
                v[1] = std::int64_t(hashOf(i, 1, 3) % 500);
                // The numerator needs at most 17 bits and 64 is a power of two, so nothing is
                // rounded: 96 / 64 is 1.5. The range is -1562.5 to 1562.484375.
                v[2] = double(std::int64_t(hashOf(i, 2, 3) % 200000) - 100000) / 64.0;   // exact in a float
                v[3] = std::int64_t(hashOf(i, 3, 3) % 256);
                v[4] = dateOf(hashOf(i, 4, 3));
                return v;
            }};
}

BenchmarkTable wide(std::int64_t rows)
{
    TableSchema s{"Wide Table", {{"RecordID", TypeLong}}, 0};
    constexpr ColumnType kinds[] = {TypeText, TypeLong, TypeDouble, TypeCurrency, TypeBoolean};
    for (int c = 1; c <= 20; ++c) {
        // The row function below repeats this (c - 1) % 5 cycle, and the two must agree or a value
        // would not match its column's type. Field01, Field06, Field11 and Field16 are the text
        // columns.
        const ColumnType t = kinds[(c - 1) % 5];
        s.columns.push_back({QString("Field%1").arg(c, 2, 10, QChar('0')), t, t == TypeText ? 20 : 0, t != TypeBoolean});
    }
    return {s, rows, [](std::int64_t i) {
                std::vector<Value> v(21);
                v[0] = std::int64_t(i + 1);
                for (int c = 1; c <= 20; ++c) {
                    const std::uint64_t h = hashOf(i, c, 4);
                    switch ((c - 1) % 5) {
                    case 0: v[std::size_t(c)] = "F" + QString::number(c) + "-" + QString::number(h % 1000000); break;
                    // Keeps the low 32 bits as a signed number, so the whole range of a Long
                    // occurs, negatives included.
                    case 1: v[std::size_t(c)] = std::int64_t(std::int32_t(h)); break;
                    // Null when the hash is divisible by 10, about one row in ten; eighths are
                    // exact in a double.
                    case 2: if (h % 10) v[std::size_t(c)] = double(h % 100000) / 8.0; break;
                    case 3: v[std::size_t(c)] = std::int64_t(h % 100000000); break;
                    case 4: v[std::size_t(c)] = bool(h & 1); break;
                    }
                }
                return v;
            }};
}

BenchmarkTable empty()
{
    TableSchema s{"Empty Table", {{"ID", TypeLong}, {"Name", TypeText, 50}, {"Created", TypeDateTime}}, 0};
    // With a row count of 0, write() does not call this function; it still answers one element per
    // column.
    return {s, 0, [](std::int64_t) { return std::vector<Value>(3); }};
}

} // namespace

std::vector<BenchmarkTable> BenchmarkData::tables(std::int64_t orderRows)
{
    // For 100000 orders this gives 1000 customers, 10000 readings and 1000 wide rows. For 5 orders
    // the floors give 10 customers and 10 wide rows, while the readings drop to 0.
    return {orders(orderRows), customers(std::max<std::int64_t>(10, orderRows / 100)),
            readings(orderRows / 10), wide(std::max<std::int64_t>(10, orderRows / 100)), empty()};
}

void BenchmarkData::write(const QString &path, std::int64_t orderRows)
{
    JetDatabaseWriter db(path);
    for (const BenchmarkTable &t : tables(orderRows)) {
        // The reference holds only until the next beginTable() or finish(), both of which destroy
        // the open table writer.
        TableWriter &w = db.beginTable(t.schema);
        for (std::int64_t i = 0; i < t.rowCount; ++i)
            w.addRow(t.row(i));
    }
    db.finish();
}
