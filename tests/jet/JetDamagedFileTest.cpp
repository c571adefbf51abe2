// Damaged and foreign files, made at test time from the fixtures: opening
// them fails with a description that names the file, libmdb's own messages
// never reach stderr, and nothing crashes or hangs. A bounded run of random
// damage reads every value of each damaged copy in a child process
// (jet_read_all), so that a crash is seen as a failure with its input kept.
#include "MdbToolsReference.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/ConnectionText.h"
#include "connectivity/access/DbError.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include "RequiredInCi.h"

using namespace MdbToolsReference;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QString jetText(const QString &file)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + ConnectionText::quoteValue(file);
}

struct Damage
{
    const char *name;
    const char *fixture;   // the file it starts from, or nullptr for none
    std::function<QByteArray(QByteArray)> apply;
    const char *expected;  // a part of the description
};

QByteArray zeroPage(QByteArray bytes, int page, int pageSize)
{
    if (qsizetype(page + 1) * pageSize <= bytes.size())
        bytes.replace(qsizetype(page) * pageSize, pageSize, QByteArray(pageSize, '\0'));
    return bytes;
}

QByteArray setByte(QByteArray bytes, int offset, char value)
{
    bytes[offset] = value;
    return bytes;
}

QByteArray setBytes(QByteArray bytes, std::initializer_list<std::pair<int, uchar>> changes)
{
    for (const auto &[offset, value] : changes)
        bytes[offset] = char(value);
    return bytes;
}

const QList<Damage> &damages()
{
    static const QList<Damage> list = {
            {"empty", nullptr, [](QByteArray) { return QByteArray(); }, "empty"},
            {"text", nullptr, [](QByteArray) { return QByteArray("Name,Count\nA,1\n"); }, "too short"},
            {"foreign", nullptr, [](QByteArray) { return QByteArray(8192, 'Z'); }, "not an Access database"},
            {"cut_100", "testV2000.mdb", [](QByteArray b) { return b.left(100); }, "too short"},
            {"cut_in_page_0", "testV2000.mdb", [](QByteArray b) { return b.left(3000); }, "too short"},
            {"cut_in_page_2", "testV2000.mdb", [](QByteArray b) { return b.left(4096 * 2 + 100); }, "cut short"},
            {"cut_to_2_pages", "testV2000.mdb", [](QByteArray b) { return b.left(4096 * 2); }, "cut short"},
            {"cut_to_3_pages", "nwind.mdb", [](QByteArray b) { return b.left(2048 * 3); }, "damaged"},
            {"cut_odd", "nwind.mdb", [](QByteArray b) { return b.left(b.size() - 1); }, "cut short"},
            {"jet3_cut_in_page_1", "testV1997.mdb", [](QByteArray b) { return b.left(2048 + 10); }, "cut short"},
            {"zeroed_header", "testV2000.mdb", [](QByteArray b) { return zeroPage(b, 0, 4096); }, "not an Access database"},
            {"zeroed_catalogue", "testV2000.mdb", [](QByteArray b) { return zeroPage(b, 2, 4096); }, "catalogue"},
            {"zeroed_catalogue_jet3", "nwind.mdb", [](QByteArray b) { return zeroPage(b, 2, 2048); }, "catalogue"},
            {"zeroed_catalogue_accdb", "ASampleDatabase.accdb", [](QByteArray b) { return zeroPage(b, 2, 4096); }, "cannot be read"},
            {"version_9", "testV2000.mdb", [](QByteArray b) { return setByte(b, 0x14, 9); }, "unknown Access format"},
            {"version_jet3_on_jet4", "testV2000.mdb", [](QByteArray b) { return setByte(b, 0x14, 0); }, "catalogue"},
            {"signature_flipped", "nwind.mdb", [](QByteArray b) { return setByte(b, 5, 'X'); }, "not an Access database"},
            {"catalogue_page_type", "nwind.mdb", [](QByteArray b) { return setByte(b, 2048 * 2, 0x01); }, "catalogue"},
            // Found by the random damage: libmdb crashed walking the
            // catalogue's page map, and a table lost its name.
            {"catalogue_page_map", "DateTestDatabase.mdb", [](QByteArray b) {
                 return setBytes(b, {{8247, 0xC8}, {76239, 0x8A}, {94590, 0x7B}, {148394, 0xC4}, {164948, 0xFD},
                                     {201516, 0xBA}, {219391, 0x71}, {233254, 0xD1}});
             }, "page map"},
            {"table_without_name", "testV1997.mdb", [](QByteArray b) {
                 return setBytes(b, {{17184, 0x44}, {30055, 0xC8}, {37816, 0x5D}, {43599, 0x3A}, {113461, 0xF6}});
             }, "without a name"},
    };
    return list;
}

void PrintTo(const Damage &damage, std::ostream *out)
{
    *out << damage.name;
}

class JetDamagedFile : public testing::TestWithParam<Damage> {};

TEST_P(JetDamagedFile, failsToOpenWithAClearMessageAndNoLibraryNoise)
{
    const Damage &damage = GetParam();
    QByteArray original;
    if (damage.fixture) {
        if (fixturesDir().isEmpty())
            TABVAULT_SKIP_UNLESS_CI() << "the Access fixtures folder (TABVAULT_FIXTURES_DIR) is absent";
        original = readFile(fixture(QString::fromLatin1(damage.fixture)));
        ASSERT_FALSE(original.isEmpty());
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(damage.name) + QStringLiteral(".mdb"));
    writeFile(path, damage.apply(original));

    Connection connection;
    testing::internal::CaptureStderr();
    std::optional<QString> error;
    try {
        connection.open(jetText(path));
    } catch (const DbError &e) {
        error = e.description();
    }
    const std::string noise = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(error) << damage.name << " opened";
    EXPECT_TRUE(error->contains(path)) << error->toStdString();
    EXPECT_TRUE(error->contains(QString::fromLatin1(damage.expected), Qt::CaseInsensitive)) << error->toStdString();
    EXPECT_EQ(noise, "");
    EXPECT_EQ(connection.state(), Ado::adStateClosed);
}

INSTANTIATE_TEST_SUITE_P(Cases, JetDamagedFile, testing::ValuesIn(damages()),
                         [](const testing::TestParamInfo<Damage> &info) { return std::string(info.param.name); });

// A copy of testV1997.mdb with five bytes changed, one of them in the
// property block of a catalogue row, on which libmdb's property parser loops
// forever while it reads the catalogue. The open runs in a child process
// with a time limit, so that a hang fails the test instead of the suite.
// A catalogue that lists only part of its objects does not refuse the file:
// it opens, names its damage, and the tables it lists read one by one.
TEST(JetDamagedCatalogue, aPartlyReadCatalogueOpensAndNamesItsDamage)
{
    if (fixturesDir().isEmpty())
        TABVAULT_SKIP_UNLESS_CI() << "the Access fixtures folder (TABVAULT_FIXTURES_DIR) is absent";
    QTemporaryDir dir;
    const struct { const char *name; int pages; int zeroedPage; const char *damage; } cases[] = {
            {"cut_to_20_pages", 20, -1, "its catalogue should list 106 objects, but only 45 could be read"},
            {"zeroed_page_22", 0, 22, "its catalogue should list 106 objects, but only"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = readFile(fixture(QStringLiteral("nwind.mdb")));
        if (c.pages > 0)
            bytes = bytes.left(2048 * c.pages);
        if (c.zeroedPage >= 0)
            bytes.replace(2048 * c.zeroedPage, 2048, QByteArray(2048, '\0'));
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".mdb"));
        writeFile(path, bytes);
        Connection connection;
        testing::internal::CaptureStderr();
        connection.open(jetText(path));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(connection.state(), Ado::adStateOpen);
        EXPECT_TRUE(connection.damage().contains(path)) << connection.damage().toStdString();
        EXPECT_TRUE(connection.damage().contains(QString::fromLatin1(c.damage))) << connection.damage().toStdString();
    }
}

TEST(JetDamagedCatalogue, aWholeFileNamesNoDamage)
{
    if (fixturesDir().isEmpty())
        TABVAULT_SKIP_UNLESS_CI() << "the Access fixtures folder (TABVAULT_FIXTURES_DIR) is absent";
    Connection connection;
    connection.open(jetText(fixture(QStringLiteral("nwind.mdb"))));
    EXPECT_EQ(connection.damage(), QString());
}

TEST(JetDamagedProperties, catalogueRowWhoseParsingWouldLoopIsRefused)
{
    if (fixturesDir().isEmpty())
        TABVAULT_SKIP_UNLESS_CI() << "the Access fixtures folder (TABVAULT_FIXTURES_DIR) is absent";
    QByteArray bytes = readFile(fixture(QStringLiteral("testV1997.mdb")));
    ASSERT_GT(bytes.size(), 50962);
    const std::pair<int, uchar> changes[] = {{92, 0xAF}, {409, 0x65}, {36124, 0x90}, {41606, 0x09}, {50962, 0x24}};
    for (const auto &[offset, value] : changes)
        bytes[offset] = char(value);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("looping properties.mdb"));
    writeFile(path, bytes);

    QProcess child;
    child.start(QStringLiteral(JET_READ_ALL), {path});
    ASSERT_TRUE(child.waitForStarted());
    const bool finished = child.waitForFinished(60000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    ASSERT_TRUE(finished) << "opening " << path.toStdString() << " did not end";
    const QString err = QString::fromUtf8(child.readAllStandardError()).trimmed();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 2) << err.toStdString();
    EXPECT_TRUE(err.startsWith(QStringLiteral("The database '%1' is damaged:").arg(path))) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("properties"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QLatin1Char('\n'))) << err.toStdString();
    EXPECT_EQ(child.readAllStandardOutput(), QByteArray());
}

// What jet_read_all read of each table: its lines "TABLE<TAB>ROWS".
QMap<QString, qint64> rowsRead(const QString &out)
{
    QMap<QString, qint64> rows;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype tab = line.lastIndexOf(QLatin1Char('\t'));
        if (tab > 0)
            rows.insert(line.left(tab), line.mid(tab + 1).toLongLong());
    }
    return rows;
}

qint64 sum(const QMap<QString, qint64> &rows)
{
    qint64 total = 0;
    for (const qint64 count : rows)
        total += count;
    return total;
}

// Random damage: a few bytes changed anywhere in a copy, many copies. Each
// copy is read whole by jet_read_all, which must end normally within its
// time and print nothing of libmdb's on either stream: either every table
// read, with no fewer rows than the whole file gives (a table, and all
// tables together), or refused with one line of ours that names the file
// or the table that came up short. TABVAULT_JET_DAMAGE_COPIES sets a
// longer run.
TEST(JetRandomDamage, neverCrashesHangsLeaksLibraryMessagesOrLosesRowsInSilence)
{
    if (fixturesDir().isEmpty())
        TABVAULT_SKIP_UNLESS_CI() << "the Access fixtures folder (TABVAULT_FIXTURES_DIR) is absent";
    const int copiesPerFile = qEnvironmentVariableIntValue("TABVAULT_JET_DAMAGE_COPIES") > 0
            ? qEnvironmentVariableIntValue("TABVAULT_JET_DAMAGE_COPIES")
            : 25;
    QTemporaryDir dir;
    dir.setAutoRemove(false);
    int kept = 0;
    for (const char *name : {"testV2000.mdb", "testV1997.mdb", "indexTestV2000.mdb", "overflowTestV2003.mdb",
                             "DateTestDatabase.mdb", "db-enc.mdb", "fixedNumericTestV2000.mdb", "nwind.mdb",
                             "ASampleDatabase.accdb"}) {
        const QByteArray original = readFile(fixture(QString::fromLatin1(name)));
        ASSERT_FALSE(original.isEmpty()) << name;
        const Output whole = run(QStringLiteral(JET_READ_ALL), {fixture(QString::fromLatin1(name))});
        ASSERT_EQ(whole.exitCode, 0) << name << ": " << whole.err.toStdString();
        const QMap<QString, qint64> wholeRows = rowsRead(QString::fromUtf8(whole.out));
        for (int copy = 0; copy < copiesPerFile; ++copy) {
            QRandomGenerator random(quint32(qHash(QByteArray(name)) + copy));
            QByteArray bytes = original;
            const int changes = 1 + random.bounded(8);
            // Mostly past the header, where libmdb reads without any check of ours.
            for (int i = 0; i < changes; ++i) {
                const qsizetype offset = random.bounded(10) == 0 ? random.bounded(qint64(0x200))
                                                                  : random.bounded(qint64(bytes.size()));
                bytes[offset] = char(random.bounded(256));
            }
            const QString path = dir.filePath(QStringLiteral("%1.%2.mdb").arg(QString::fromLatin1(name)).arg(copy));
            writeFile(path, bytes);
            const Output output = run(QStringLiteral(JET_READ_ALL), {path});
            const bool normal = output.exitCode == 0 || output.exitCode == 2;
            const QString err = QString::fromUtf8(output.err).trimmed();
            const QString out = QString::fromUtf8(output.out);
            const QMap<QString, qint64> rows = rowsRead(out);
            bool noRowLost = sum(rows) >= sum(wholeRows);
            for (auto table = wholeRows.cbegin(); table != wholeRows.cend(); ++table)
                noRowLost = noRowLost && rows.value(table.key(), table.value()) >= table.value();
            const bool quiet = output.exitCode == 0
                    ? err.isEmpty() && out.endsWith(QLatin1String(" values\n")) && noRowLost
                    : !err.contains(QLatin1Char('\n')) && out.isEmpty()
                            && (err.contains(path) || err.contains(QLatin1String(" rows in its definition, ")));
            EXPECT_TRUE(normal && quiet) << "input kept at " << path.toStdString() << ": exit " << output.exitCode
                                         << ", stderr: " << err.toStdString() << ", stdout: " << out.left(300).toStdString();
            if (normal && quiet)
                QFile::remove(path);
            else
                ++kept;
        }
    }
    if (kept == 0)
        dir.remove();
}

} // namespace
