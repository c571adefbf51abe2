// Access files made for one fault each, written at test time by the
// benchmark's Jet 4 writer: definitions and values that no fixture shows
// but that a damaged or hostile file can hold. Each must end in a clear
// error naming the table, never in a crash or a huge allocation.
#include "JetDatabaseWriter.h"
#include "RowEncoder.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/ConnectionText.h"
#include "connectivity/access/DbError.h"
#include "connectivity/access/Recordset.h"
#include "connectivity/access/SourceQuery.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

namespace {

QString jetText(const QString &file)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + ConnectionText::quoteValue(file);
}

TableSchema longColumns(const QString &name, int count)
{
    TableSchema schema;
    schema.name = name;
    for (int i = 0; i < count; ++i)
        schema.columns.push_back({QStringLiteral("c%1").arg(i), Jet4::TypeLong});
    return schema;
}

std::vector<Value> risingRow(int count, std::int64_t row)
{
    std::vector<Value> values;
    for (int i = 0; i < count; ++i)
        values.emplace_back(row * 1000 + i);
    return values;
}

// Every value of a table, row by row; the provider's error when it fails.
std::optional<QString> readAll(const QString &file, const QString &table, QList<QVariantList> *rowsRead = nullptr)
{
    try {
        Connection connection;
        connection.open(jetText(file));
        Recordset rows;
        rows.open(SourceQuery::selectAll(table), connection);
        for (; !rows.eof(); rows.moveNext()) {
            QVariantList values;
            for (int i = 0; i < rows.fields().count(); ++i)
                values.append(rows.fields().item(i).value());
            if (rowsRead)
                rowsRead->append(values);
        }
        rows.close();
    } catch (const DbError &error) {
        return error.description();
    }
    return std::nullopt;
}

// A definition of more columns than libmdb can tell apart (it keeps a
// column's number in one byte) is refused; one just below is read whole,
// though its definition spans several pages.
TEST(JetCraftedFile, aTableOfMoreColumnsThanTheReaderCanTellApartIsRefused)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("wide.mdb"));
    {
        JetDatabaseWriter db(file);
        for (const auto &[name, columns] : {std::pair{QStringLiteral("Too Wide"), 300},
                                            std::pair{QStringLiteral("Wide"), 250}}) {
            TableWriter &table = db.beginTable(longColumns(name, columns));
            for (std::int64_t row = 1; row <= 3; ++row)
                table.addRow(risingRow(columns, row));
        }
        db.finish();
    }

    const std::optional<QString> refused = readAll(file, QStringLiteral("Too Wide"));
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->contains(QStringLiteral("table 'Too Wide' has a definition of 300 columns, more than the 256")))
            << refused->toStdString();

    QList<QVariantList> rows;
    const std::optional<QString> wide = readAll(file, QStringLiteral("Wide"), &rows);
    ASSERT_FALSE(wide) << wide->toStdString();
    ASSERT_EQ(rows.size(), 3);
    for (int row = 0; row < 3; ++row) {
        ASSERT_EQ(rows[row].size(), 250);
        for (int i = 0; i < 250; i += 83)
            EXPECT_EQ(rows[row][i].toLongLong(), (row + 1) * 1000 + i);
        EXPECT_EQ(rows[row][249].toLongLong(), (row + 1) * 1000 + 249);
    }
}

// The bytes the program holds on the heap now, as the allocator counts them.
qint64 heapInUse()
{
    const struct mallinfo2 now = ::mallinfo2();
    return qint64(now.uordblks + now.hblkhd);
}

// A table refused once its definition has been read gives the definition
// back with the refusal: opening a refused table of 300 columns twenty times
// leaves less on the heap than one open cursor of a table of 250 holds.
TEST(JetCraftedFile, aRefusedTableLeavesNothingOfItsDefinitionBehind)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("wide.mdb"));
    {
        JetDatabaseWriter db(file);
        for (const auto &[name, columns] : {std::pair{QStringLiteral("Too Wide"), 300},
                                            std::pair{QStringLiteral("Wide"), 250}}) {
            TableWriter &table = db.beginTable(longColumns(name, columns));
            table.addRow(risingRow(columns, 1));
        }
        db.finish();
    }
    Connection connection;
    connection.open(jetText(file));
    const auto refused = [&connection] {
        Recordset rows;
        try {
            rows.open(SourceQuery::selectAll(QStringLiteral("Too Wide")), connection);
        } catch (const DbError &) {
            return true;
        }
        return false;
    };
    // The first refusals fill what is filled once (names, the catalogue's lookups).
    ASSERT_TRUE(refused());
    ASSERT_TRUE(refused());

    qint64 held = heapInUse();
    {
        Recordset rows;
        rows.open(SourceQuery::selectAll(QStringLiteral("Wide")), connection);
        held = heapInUse() - held;
        rows.close();
    }
    const qint64 before = heapInUse();
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(refused());
    EXPECT_LT(heapInUse() - before, held) << "one open cursor holds " << held << " bytes";
}

// A memo whose recorded length is far beyond the file is refused before
// memory is set aside for it. The read runs in a child process whose address
// space is smaller than the length recorded, so that setting it aside first
// would fail the read there.
TEST(JetCraftedFile, aMemoLengthBeyondTheFileIsRefusedBeforeAnyMemoryIsSetAside)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("memo.mdb"));
    const QString text = QString(300, QLatin1Char('m'));
    {
        JetDatabaseWriter db(file);
        TableSchema schema;
        schema.name = QStringLiteral("Notes");
        schema.columns = {{QStringLiteral("ID"), Jet4::TypeLong}, {QStringLiteral("Note"), Jet4::TypeMemo}};
        TableWriter &table = db.beginTable(schema);
        table.addRow({std::int64_t(1), text});
        db.finish();
    }
    // The memo's field: its length with the single-page flag. Made a chain
    // of a length of 1 GiB - 1.
    QFile patch(file);
    ASSERT_TRUE(patch.open(QIODevice::ReadWrite));
    QByteArray bytes = patch.readAll();
    const quint32 recorded = quint32(RowEncoder::encodeText(text).size()) | 0x40000000u;
    const QByteArray field{reinterpret_cast<const char *>(&recorded), 4};
    const qsizetype at = bytes.indexOf(field);
    ASSERT_GE(at, 0);
    ASSERT_EQ(bytes.indexOf(field, at + 1), -1);
    bytes.replace(at, 4, QByteArray("\xFF\xFF\xFF\x3F", 4));
    patch.seek(0);
    patch.write(bytes);
    patch.close();

    QProcess child;
    child.setChildProcessModifier([] {
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = rlim_t(768) << 20;
        ::setrlimit(RLIMIT_AS, &limit);
    });
    child.start(QStringLiteral(JET_READ_ALL), {file});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString err = QString::fromUtf8(child.readAllStandardError());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(child.exitCode(), 2) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("records a length of 1073741823 bytes, more than the whole file holds")))
            << err.toStdString();
}

} // namespace
