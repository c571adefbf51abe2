// The catalogue's own row count against the objects it lists, on files the
// benchmark's Jet 4 writer makes and whose count is then set by hand. Access
// does not keep that count exact: a count lower than the objects read loses
// nothing and names no damage; only a count higher than what could be read
// says that objects were lost.
#include "JetDatabaseWriter.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/ConnectionText.h"
#include "connectivity/access/DbError.h"
#include "connectivity/access/Recordset.h"
#include "connectivity/access/SourceQuery.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// The writer puts the catalogue's table definition on page 2.
constexpr qint64 catalogueRowCountAt = 2 * Jet4::PageSize + Jet4::TdefRowCountOffset;

QString jetText(const QString &file)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + ConnectionText::quoteValue(file);
}

// Two tables with Cyrillic names, as a file from the field has them.
void writeFile(const QString &path)
{
    JetDatabaseWriter db(path);
    for (const QString &name : {QStringLiteral("Клиенты"), QStringLiteral("Заказы")}) {
        TableSchema schema;
        schema.name = name;
        schema.columns = {{QStringLiteral("Код"), Jet4::TypeLong}, {QStringLiteral("Имя"), Jet4::TypeText, 20}};
        TableWriter &table = db.beginTable(schema);
        for (std::int64_t row = 1; row <= 3; ++row)
            table.addRow({row, QStringLiteral("строка %1").arg(row)});
    }
    db.finish();
}

// The catalogue's recorded row count moved by delta; the count before.
quint32 moveCatalogueCount(const QString &path, int delta)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(catalogueRowCountAt))
        return 0;
    uchar bytes[4];
    if (file.read(reinterpret_cast<char *>(bytes), 4) != 4)
        return 0;
    const quint32 count = qFromLittleEndian<quint32>(bytes);
    qToLittleEndian<quint32>(quint32(qint64(count) + delta), bytes);
    file.seek(catalogueRowCountAt);
    file.write(reinterpret_cast<const char *>(bytes), 4);
    return count;
}

struct CountCase
{
    const char *name;
    int delta;             // the recorded count less the objects written
    bool damageNamed;
};

class JetCatalogueCount : public testing::TestWithParam<CountCase> {};

TEST_P(JetCatalogueCount, isDamageOnlyWhenObjectsAreMissing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cyrillic.mdb"));
    writeFile(path);
    const quint32 written = moveCatalogueCount(path, GetParam().delta);
    ASSERT_GT(written, 3u);

    Connection connection;
    try {
        connection.open(jetText(path));
    } catch (const DbError &error) {
        FAIL() << error.description().toStdString();
    }
    if (GetParam().damageNamed)
        EXPECT_TRUE(connection.damage().contains(QStringLiteral("its catalogue should list %1 objects, but only %2 "
                                                                "could be read")
                                                         .arg(qint64(written) + GetParam().delta)
                                                         .arg(written)))
                << connection.damage().toStdString();
    else
        EXPECT_EQ(connection.damage(), QString());

    // Every table reads whole, whatever the count says.
    for (const QString &name : {QStringLiteral("Клиенты"), QStringLiteral("Заказы")}) {
        SCOPED_TRACE(name.toStdString());
        Recordset rows;
        rows.open(SourceQuery::selectAll(name), connection);
        QStringList names;
        for (; !rows.eof(); rows.moveNext())
            names.append(rows.fields().item(1).value().toString());
        rows.close();
        EXPECT_EQ(names, QStringList({QStringLiteral("строка 1"), QStringLiteral("строка 2"), QStringLiteral("строка 3")}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, JetCatalogueCount, testing::Values(
        CountCase{"threeLowerThanTheObjects", -3, false},
        CountCase{"oneLowerThanTheObjects", -1, false},
        CountCase{"exact", 0, false},
        CountCase{"twoHigherThanTheObjects", 2, true}),
        [](const testing::TestParamInfo<CountCase> &info) { return std::string(info.param.name); });

} // namespace
