// A table's usage map read as libmdb's scan walks it, on maps made here: the
// pages it visits, where it stops, which maps libmdb must not walk, and the
// damage the map and its pages show.
#include "connectivity/jet/JetUsageMap.h"

#include <QMap>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

constexpr int pageSize = 4096;
constexpr quint32 definitionPage = 10;
constexpr quint32 mapPage = 11;

QByteArray bitmapMap(quint32 first, std::initializer_list<int> bits, int bytes = 16)
{
    QByteArray map(5 + bytes, '\0');
    map[0] = 0;
    qToLittleEndian<quint32>(first, map.data() + 1);
    for (const int bit : bits)
        map[5 + bit / 8] = char(map[5 + bit / 8] | (1 << (bit % 8)));
    return map;
}

QByteArray mapPagesMap(std::initializer_list<quint32> pages)
{
    QByteArray map(1 + 4 * int(pages.size()), '\0');
    map[0] = 1;
    int n = 0;
    for (const quint32 page : pages)
        qToLittleEndian<quint32>(page, map.data() + 1 + 4 * n++);
    return map;
}

QByteArray dataPage(quint32 owner, int rows = 0)
{
    QByteArray page(pageSize, '\0');
    page[0] = 0x01;
    qToLittleEndian<quint32>(owner, page.data() + 4);
    qToLittleEndian<quint16>(quint16(rows), page.data() + 12);
    for (int row = 0; row < rows; ++row)
        qToLittleEndian<quint16>(quint16(pageSize - 10 * (row + 1)), page.data() + 14 + 2 * row);
    return page;
}

QByteArray usagePage(std::initializer_list<int> bits)
{
    QByteArray page(pageSize, '\0');
    page[0] = 0x05;
    for (const int bit : bits)
        page[4 + bit / 8] = char(page[4 + bit / 8] | (1 << (bit % 8)));
    return page;
}

struct File
{
    qint64 pageCount = 40;
    QMap<quint32, QByteArray> pages;

    JetUsageMap::PageReader reader() const
    {
        return [this](quint32 page) { return pages.value(page, QByteArray(pageSize, '\0')); };
    }

    JetUsageMap map(const QByteArray &bytes) const
    {
        JetUsageMap::Place place{pageSize, pageCount, definitionPage, mapPage, 12};
        return JetUsageMap(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), place, reader());
    }
};

TEST(JetUsageMap, aBitmapGivesItsPagesInOrderAndStopsAtTheEndOfTheFile)
{
    File file;
    const JetUsageMap map = file.map(bitmapMap(30, {0, 2, 9, 12, 14}));
    EXPECT_TRUE(map.unwalkable().isEmpty());
    EXPECT_EQ(map.pages(), (QList<quint32>{30, 32, 39}));
    EXPECT_EQ(map.pagesBeyondEnd(), 2);
}

TEST(JetUsageMap, theScanNeverVisitsPageZero)
{
    File file;
    EXPECT_EQ(file.map(bitmapMap(0, {0, 3})).pages(), (QList<quint32>{3}));
}

TEST(JetUsageMap, mapsLibmdbCannotWalkAreRefused)
{
    File file;
    const struct
    {
        const char *name;
        QByteArray map;
    } cases[] = {
            {"empty", QByteArray()},
            {"a bitmap without its first page", QByteArray(3, '\0')},
            {"a bitmap whose page numbers wrap around", bitmapMap(0xFFFFFFF0u, {1})},
            {"a map page outside the file", mapPagesMap({0, 41})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(file.map(c.map).unwalkable(), QStringLiteral("has a page map that cannot be read")) << c.name;
}

TEST(JetUsageMap, mapPagesEachCoverTheirShareOfTheFile)
{
    File file;
    file.pageCount = 70000;
    const int perMapPage = (pageSize - 4) * 8;
    file.pages.insert(20, usagePage({5, 7}));
    file.pages.insert(21, usagePage({1}));
    const JetUsageMap map = file.map(mapPagesMap({20, 0, 21}));
    EXPECT_TRUE(map.unwalkable().isEmpty());
    EXPECT_EQ(map.pages(), (QList<quint32>{5, 7, quint32(2 * perMapPage + 1)}));
    EXPECT_EQ(map.damage(file.reader()), (QStringList{"usage map marks pages 5, 7, 65473, which are not data pages"}));
}

TEST(JetUsageMap, damageNamesWhatTheMapAndItsPagesShow)
{
    File file;
    file.pages.insert(20, dataPage(definitionPage, 2));
    file.pages.insert(21, dataPage(99, 1));
    QByteArray misplaced = dataPage(definitionPage, 1);
    qToLittleEndian<quint16>(quint16(pageSize + 5), misplaced.data() + 14);
    file.pages.insert(23, misplaced);
    EXPECT_EQ(file.map(bitmapMap(20, {0, 1, 2, 3, 30})).damage(file.reader()),
              (QStringList{"usage map marks 1 of its pages beyond the end of the file",
                           "usage map marks page 22, which is not a data page", "data page 21 belongs to another table",
                           "data page 23 has rows that lie outside it"}));
    EXPECT_EQ(file.map(bitmapMap(50, {0, 1})).damage(file.reader()),
              (QStringList{"data pages lie beyond the end of the file"}));
    EXPECT_EQ(file.map(bitmapMap(20, {0})).damage(file.reader()), QStringList());
}

TEST(JetUsageMap, aMapThatPointsToItselfOrToAPageOfAnotherKindIsDamage)
{
    File file;
    file.pages.insert(mapPage, usagePage({}));
    QByteArray definition(pageSize, '\0');
    definition[0] = 0x02;
    file.pages.insert(25, definition);
    EXPECT_EQ(file.map(mapPagesMap({mapPage})).damage(file.reader()), (QStringList{"usage map points to itself"}));
    EXPECT_EQ(file.map(mapPagesMap({25})).damage(file.reader()),
              (QStringList{"usage map points to page 25, which is not a map page"}));
}

TEST(JetUsageMap, anUnknownKindIsReadPageByPage)
{
    File file;
    const QByteArray map(8, '\x07');
    EXPECT_TRUE(file.map(map).unwalkable().isEmpty());
    EXPECT_EQ(file.map(map).kind(), JetUsageMap::Kind::Unknown);
    EXPECT_EQ(file.map(map).damage(file.reader()), (QStringList{"usage map is of a kind this reader does not know"}));
}

} // namespace
