// tabvault tables FILE as a user runs it: the listing equals what mdb-tables
// and mdb-count say, the password comes only from the environment, and a file
// that cannot be opened gives status 2 and our one clear line on stderr.
#include "MdbToolsReference.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "RequiredInCi.h"

using namespace MdbToolsReference;

namespace {

// An if with no braces and no final semicolon: the semicolon after REQUIRE_FIXTURES() ends the
// streamed message. Put it first in the test body, before a fixture path is used.
#define REQUIRE_FIXTURES()                                                                       \
    if (fixturesDir().isEmpty())                                                                 \
        TABVAULT_SKIP_UNLESS_CI() << "the Access fixtures folder (TABVAULT_FIXTURES_DIR) is absent"

// Puts the subcommand in front of the arguments, so callers pass just what follows "tables". The
// environment is one NAME=value text; left empty, it stands for a run without a password.
Output tables(const QStringList &arguments, const QByteArray &environment = {})
{
    return run(QStringLiteral(TABVAULT_BINARY), QStringList{QStringLiteral("tables")} + arguments, environment);
}

// Builds the text the command has to print, one "table:count" line for each table in the order
// userTables gives them, for example "Table1:1". The tests compare the whole text, so a different
// order fails as much as a wrong count.
QByteArray expectedListing(const QString &file)
{
    QByteArray listing;
    for (const QString &table : userTables(file))
        listing += (table + QLatin1Char(':') + QString::number(rowCount(file, table)) + QLatin1Char('\n')).toUtf8();
    return listing;
}

class TablesCommandListsLikeMdbTools : public testing::TestWithParam<QString> {};

TEST_P(TablesCommandListsLikeMdbTools, everyUserTableWithItsCount)
{
    REQUIRE_FIXTURES();
    const QString file = fixture(GetParam());
    const Output output = tables({file});
    EXPECT_EQ(output.exitCode, 0) << output.err.toStdString();
    // Stderr has to be empty even though the status is already checked, so a warning printed
    // during a successful run fails here.
    EXPECT_EQ(output.err.toStdString(), "");
    EXPECT_EQ(output.out.toStdString(), expectedListing(file).toStdString());
}

// The two removed files open only with a password and have tests of their own below. With no
// fixtures the list would be empty and the suite would have no test at all, so one name is put in;
// that test then reaches REQUIRE_FIXTURES, which reports the absent folder.
QStringList listableFixtures()
{
    QStringList files = fixtureFiles();
    files.removeAll(QStringLiteral("db2007-enc.accdb"));
    files.removeAll(QStringLiteral("password.mdb"));
    return files.isEmpty() ? QStringList{QStringLiteral("nwind.mdb")} : files;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TablesCommandListsLikeMdbTools, testing::ValuesIn(listableFixtures()),
                         [](const testing::TestParamInfo<QString> &info) {
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name, so "nwind.mdb" becomes "nwind_mdb". Two files whose names
                             // differ only in punctuation would end up with the same name. The
                             // uchar cast is needed because isalnum is undefined for negative
                             // values, which the bytes of a non-ASCII name can be.
                             std::string name = info.param.toStdString();
                             for (char &c : name)
                                 if (!std::isalnum(uchar(c)))
                                     c = '_';
                             return name;
                         });

TEST(TablesCommandPassword, opensOnlyWithTheRightPasswordFromTheEnvironment)
{
    REQUIRE_FIXTURES();
    const QString file = fixture(QStringLiteral("password.mdb"));
    const Output right = tables({file}, "TABVAULT_SOURCE_PASSWORD=ucanaccess");
    EXPECT_EQ(right.exitCode, 0) << right.err.toStdString();
    EXPECT_EQ(right.out, expectedListing(file));
    EXPECT_EQ(right.err.toStdString(), "");

    // No password, the right one in the wrong case, and a wrong one must all end alike. The
    // upper-case entry shows that the comparison respects case.
    for (const QByteArray &environment : {QByteArray(), QByteArray("TABVAULT_SOURCE_PASSWORD=UCANACCESS"),
                                          QByteArray("TABVAULT_SOURCE_PASSWORD=wrong")}) {
        const Output refused = tables({file}, environment);
        EXPECT_EQ(refused.exitCode, 2) << environment.toStdString();
        EXPECT_TRUE(refused.err.startsWith("Not a valid password")) << refused.err.toStdString();
        EXPECT_EQ(refused.out.toStdString(), "");
    }
}

TEST(TablesCommandPassword, isNeverTakenFromAnArgument)
{
    REQUIRE_FIXTURES();
    // The password is the right one for this file, so status 2 cannot come from a wrong value: it
    // is the option itself that is not accepted.
    const Output output = tables({QStringLiteral("--password=ucanaccess"), fixture(QStringLiteral("password.mdb"))});
    EXPECT_EQ(output.exitCode, 2);
    EXPECT_EQ(output.out.toStdString(), "");
    EXPECT_FALSE(output.err.contains("ucanaccess\n"));
}

TEST(TablesCommandPassword, askingNeedsATerminal)
{
    REQUIRE_FIXTURES();
    const Output output = tables({QStringLiteral("--ask-password"), fixture(QStringLiteral("password.mdb"))});
    EXPECT_EQ(output.exitCode, 2);
    // A wrong password gives status 2 as well, so the word in the message is what tells this
    // refusal from that one.
    EXPECT_TRUE(output.err.contains("terminal")) << output.err.toStdString();
}

TEST(TablesCommandEncryptedAccdb, listsItsTablesWithItsPasswordAndOnlyWithIt)
{
    REQUIRE_FIXTURES();
    const QString file = fixture(QStringLiteral("db2007-enc.accdb"));
    const Output right = tables({file}, "TABVAULT_SOURCE_PASSWORD=Test123");
    EXPECT_EQ(right.exitCode, 0) << right.err.toStdString();
    // The listing is written out here and not asked of the reference tools: one table holding one
    // row.
    EXPECT_EQ(right.out.toStdString(), "Table1:1\n");
    EXPECT_EQ(right.err.toStdString(), "");
    // "test123" differs from the right password in the case of its first letter alone.
    for (const QByteArray &environment : {QByteArray(), QByteArray("TABVAULT_SOURCE_PASSWORD=test123")}) {
        const Output output = tables({file}, environment);
        EXPECT_EQ(output.exitCode, 2);
        EXPECT_TRUE(output.err.startsWith("Not a valid password")) << output.err.toStdString();
        EXPECT_EQ(output.err.count('\n'), 1) << output.err.toStdString();
        EXPECT_EQ(output.out.toStdString(), "");
    }
}

// The name serves as the file's stem and as the test's name, so keep it to letters, digits and
// underscores. The function gets the bytes of nwind.mdb and returns those to write; a null one
// means that no file is written.
struct BadFile { const char *name; std::function<QByteArray(const QByteArray &)> make; };

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadFile. Failures then show the case's name, not the raw bytes of the struct.
void PrintTo(const BadFile &bad, std::ostream *out)
{
    *out << bad.name;
}

class TablesCommandRefuses : public testing::TestWithParam<BadFile> {};

TEST_P(TablesCommandRefuses, withStatus2AndOneClearLine)
{
    REQUIRE_FIXTURES();
    QTemporaryDir dir;
    QString path = dir.filePath(QString::fromLatin1(GetParam().name) + QStringLiteral(".mdb"));
    // "folder" passes the temporary directory itself. "missing" takes neither branch, so its path
    // names a file that was never created.
    if (QLatin1String(GetParam().name) == QLatin1String("folder")) {
        path = dir.path();
    } else if (GetParam().make) {
        QFile source(fixture(QStringLiteral("nwind.mdb")));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        // The file object ends with this block, which flushes and closes it before the command
        // reads the path. Moved outside the block, it would need an explicit close.
        QFile damaged(path);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(GetParam().make(source.readAll()));
    }
    const Output output = tables({path});
    EXPECT_EQ(output.exitCode, 2);
    EXPECT_EQ(output.out.toStdString(), "");
    EXPECT_EQ(output.err.count('\n'), 1) << "more than our line: " << output.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(output.err).contains(path)) << output.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, TablesCommandRefuses, testing::Values(
        BadFile{"missing", nullptr},
        BadFile{"folder", nullptr},
        BadFile{"empty", [](const QByteArray &) { return QByteArray(); }},
        BadFile{"foreign", [](const QByteArray &) { return QByteArray(10000, '\x7f'); }},
        BadFile{"cut_short", [](const QByteArray &b) { return b.left(b.size() / 3 + 17); }},
        BadFile{"zeroed_catalogue", [](const QByteArray &b) {
            // Overwrites bytes 4096 to 6143 with zeros. The replacement is as long as what it
            // replaces, so the file keeps its size and everything after it stays at its offset.
            QByteArray c = b;
            c.replace(2048 * 2, 2048, QByteArray(2048, '\0'));
            return c;
        }}),
        [](const testing::TestParamInfo<BadFile> &info) { return std::string(info.param.name); });

// A file cut short whose catalogue still lists part of its objects opens:
// what it lists is listed, and one line on stderr says the file is damaged.
TEST(TablesCommandDamage, aCutCatalogueListsWhatItHoldsWithStatus1)
{
    REQUIRE_FIXTURES();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut_to_pages.mdb"));
    QFile source(fixture(QStringLiteral("nwind.mdb")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Keeps the first 81920 bytes, which is 40 whole blocks of 2048. The counts expected below
    // belong to this length and this fixture; change either and they have to be determined again.
    damaged.write(source.readAll().left(2048 * 40));
    // Needed because the object is still alive when the command runs, and buffered bytes might not
    // have reached the disk.
    damaged.close();
    const Output output = tables({path});
    EXPECT_EQ(output.exitCode, 1);
    EXPECT_TRUE(output.out.startsWith("Order Details:")) << output.out.toStdString();
    EXPECT_EQ(output.err.count('\n'), 1) << output.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(output.err).contains(path)) << output.err.toStdString();
    EXPECT_TRUE(output.err.contains("is damaged: its catalogue should list 106 objects, but only 67 could be read"))
            << output.err.toStdString();
}

TEST(TablesCommandHelp, describesTheCommandAndThePassword)
{
    // Help opens no database, so this test runs without the fixtures folder.
    const Output output = tables({QStringLiteral("--help")});
    EXPECT_EQ(output.exitCode, 0);
    EXPECT_TRUE(output.out.contains("TABVAULT_SOURCE_PASSWORD"));
    EXPECT_TRUE(output.out.contains("--ask-password"));
}

TEST(TablesCommandUsage, wantsExactlyOneFile)
{
    // No file and two files are both usage errors. The names need not exist, so no fixtures are
    // required.
    EXPECT_EQ(tables({}).exitCode, 2);
    EXPECT_EQ(tables({QStringLiteral("a.mdb"), QStringLiteral("b.mdb")}).exitCode, 2);
}

} // namespace
