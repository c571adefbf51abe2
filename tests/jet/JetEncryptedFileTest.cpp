// Encrypted Access 2007-2019 files: each scheme opens with its password and
// gives the rows the fixtures' README lists (mdbtools cannot read them);
// every other password is refused before any page is read, with one message;
// a copy whose verifier still matches but whose pages are spoiled fails with
// the damage named; a scheme this system does not decrypt is named; and the
// decrypted pages are in no file while the database is open.
#include "MdbToolsReference.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/ConnectionText.h"
#include "connectivity/access/DbError.h"
#include "connectivity/access/Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include "RequiredInCi.h"

using namespace MdbToolsReference;

namespace {

// A bare if, so it belongs on a line of its own at the start of a test body. The macro ends
// without a semicolon: the caller's own closes the streamed statement.
#define REQUIRE_FIXTURES()                                                                       \
    if (fixturesDir().isEmpty())                                                                 \
        TABVAULT_SKIP_UNLESS_CI() << "the Access fixtures folder (TABVAULT_FIXTURES_DIR) is absent"

struct EncryptedFile
{
    // Path below the fixtures folder, so it may hold a subfolder, a hyphen and a dot; the suite's
    // name generator at the instantiation strips these.
    const char *name;
    const char *password;
    // Must be the file's sole user table, because the test compares the whole list of user tables
    // with this one name.
    const char *table;
    // Every row as "column|column", in the table's order.
    QStringList rows;
};

// googletest finds this through the argument's namespace, so it has to stay in the same namespace
// as the struct; without it a failing case would be printed as raw bytes.
void PrintTo(const EncryptedFile &file, std::ostream *out)
{
    *out << file.name;
}

const QList<EncryptedFile> &encryptedFiles()
{
    // Rows are written as rowsOf renders them: a null value is spelled <null>, so "4|<null>" is a
    // row whose second column is null, not empty.
    static const QList<EncryptedFile> files = {
            {"db2007-enc.accdb", "Test123", "Table1", {QStringLiteral("1|foo")}},
            {"encrypted/db2007-oldenc.accdb", "Test123", "Table1", {QStringLiteral("1|foo")}},
            {"encrypted/db2013-enc.accdb", "1234", "Customers",
             {QStringLiteral("1|Test"), QStringLiteral("2|Test2"), QStringLiteral("3|a"), QStringLiteral("4|<null>"),
              QStringLiteral("5|c"), QStringLiteral("6|d"), QStringLiteral("7|f")}},
    };
    return files;
}

// No password and an empty password give different texts: nullopt leaves the property out, while
// an empty string writes it with an empty value. Path and password are both quoted, because a bare
// semicolon in either would end the value early.
QString jetText(const QString &file, const std::optional<QString> &password)
{
    QString text = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + ConnectionText::quoteValue(file);
    if (password)
        text += QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=")
                + ConnectionText::quoteValue(*password);
    return text;
}

// Returns the description of the DbError, or nullopt when the file opened, so callers must assert
// on the result before they read it. Another kind of exception passes through and fails the test.
// The state check is an EXPECT because the fatal ASSERT macros need a void function.
std::optional<QString> openError(const QString &file, const std::optional<QString> &password)
{
    Connection connection;
    try {
        connection.open(jetText(file, password));
    } catch (const DbError &error) {
        EXPECT_EQ(connection.state(), Ado::adStateClosed);
        return error.description();
    }
    return std::nullopt;
}

QStringList rowsOf(Connection &connection, const QString &table)
{
    Recordset rows;
    // The table name is put between the brackets as it is, so it must not hold a closing bracket
    // itself.
    rows.open(QStringLiteral("select * from [%1]").arg(table), connection);
    QStringList all;
    for (; !rows.eof(); rows.moveNext()) {
        QStringList values;
        for (int i = 0; i < rows.fields().count(); ++i) {
            const QVariant value = rows.fields().item(i).value();
            // A null QVariant turns into an empty string, so without this marker a null and an
            // empty text would compare as equal.
            values.append(value.isNull() ? QStringLiteral("<null>") : value.toString());
        }
        all.append(values.join(u'|'));
    }
    return all;
}

// Keeps the catalogue rows whose TABLE_TYPE is exactly "TABLE"; rows of another type, such as
// system tables, would otherwise break the comparison with the single expected name.
QStringList userTablesOf(Connection &connection)
{
    QStringList tables;
    for (auto catalogue = connection.openSchema(Ado::adSchemaTables); !catalogue->eof(); catalogue->moveNext())
        if (catalogue->fields().item(QStringLiteral("TABLE_TYPE")).value().toString() == QLatin1String("TABLE"))
            tables.append(catalogue->fields().item(QStringLiteral("TABLE_NAME")).value().toString());
    return tables;
}

// A file that cannot be opened gives an empty array, not an error, so the caller has to check the
// size before it changes bytes by offset.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The QFile is closed, and its data flushed, when the function returns, so the path can be opened
// at once. The copy lasts only as long as the caller's QTemporaryDir.
QString writtenCopy(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

// Compared for equality, so whichever wrong password was tried, the message may not differ by a
// single character.
QString wrongPasswordOf(const QString &path)
{
    return QStringLiteral("Not a valid password: the password of '%1' is wrong.").arg(path);
}

class JetEncryptedFile : public testing::TestWithParam<EncryptedFile> {};

TEST_P(JetEncryptedFile, opensWithItsPasswordAndGivesEveryRow)
{
    REQUIRE_FIXTURES();
    const EncryptedFile &file = GetParam();
    Connection connection;
    connection.open(jetText(fixture(QString::fromLatin1(file.name)), QString::fromLatin1(file.password)));
    EXPECT_EQ(userTablesOf(connection), QStringList{QString::fromLatin1(file.table)});
    EXPECT_EQ(rowsOf(connection, QString::fromLatin1(file.table)), file.rows);
}

TEST_P(JetEncryptedFile, refusesEveryOtherPasswordWithOneMessage)
{
    REQUIRE_FIXTURES();
    const EncryptedFile &file = GetParam();
    const QString path = fixture(QString::fromLatin1(file.name));
    const QString right = QString::fromLatin1(file.password);
    // For "Test123" the six tries are none, empty, "test123x", "Test12", "Test123 " and "TEST123".
    // "1234" has no letters, so its upper case is the right password itself; the last try then
    // becomes "12340".
    for (const std::optional<QString> &wrong :
         {std::optional<QString>(), std::optional<QString>(QString()), std::optional<QString>(right.toLower() + u'x'),
          std::optional<QString>(right.chopped(1)), std::optional<QString>(right + u' '),
          std::optional<QString>(right.toUpper() == right ? right + u'0' : right.toUpper())}) {
        const std::optional<QString> error = openError(path, wrong);
        ASSERT_TRUE(error) << "opened with " << wrong.value_or(QStringLiteral("<none>")).toStdString();
        EXPECT_EQ(error->toStdString(), wrongPasswordOf(path).toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(EachScheme, JetEncryptedFile, testing::ValuesIn(encryptedFiles()),
                         [](const testing::TestParamInfo<EncryptedFile> &info) {
                             // baseName drops the folder and everything from the first dot, and
                             // googletest needs unique names of letters, digits and underscores:
                             // "encrypted/db2007-oldenc.accdb" becomes "db2007_oldenc". Two
                             // fixtures that differ only by folder would clash.
                             std::string name = QFileInfo(QString::fromLatin1(info.param.name)).baseName().toStdString();
                             for (char &c : name)
                                 if (!std::isalnum(uchar(c)))
                                     c = '_';
                             return name;
                         });

// A copy of an encrypted fixture with some bytes changed; the verifier in
// the first page stays whole unless the change is there.
struct Spoiled
{
    const char *name;
    const char *fixture;
    const char *password;
    // Edits the bytes in place; the entries here keep the length of the file, so the page
    // boundaries do not move.
    std::function<void(QByteArray &)> spoil;
    const char *expected;  // the whole description, %1 standing for the file
};

void PrintTo(const Spoiled &spoiled, std::ostream *out)
{
    *out << spoiled.name;
}

// Pages count from 0, so page 2 is bytes 8192 to 12287, and the array must reach its end. XOR with
// a non-zero value changes each touched byte whatever it held; a second call on the same page
// would undo the first.
void flipPage(QByteArray &bytes, int page)
{
    for (int i = 0; i < 4096; i += 7)
        bytes[page * 4096 + i] = char(bytes[page * 4096 + i] ^ 0x5A);
}

// Replaces text of the XML descriptor with text of the same length.
void replaceInDescriptor(QByteArray &bytes, const char *from, const char *to)
{
    // Takes the first match, which must lie in the first 4096 bytes. Equal lengths keep all later
    // offsets in place. A failed ASSERT leaves only this function, with the bytes unchanged, and
    // the calling test runs on.
    const qsizetype at = bytes.indexOf(from);
    ASSERT_GT(at, 0) << from;
    ASSERT_LT(at, 4096) << from;
    ASSERT_EQ(std::strlen(from), std::strlen(to));
    bytes.replace(at, qsizetype(std::strlen(to)), to);
}

// The copies fall into three groups: a spoiled page 2 behind an intact descriptor, a descriptor
// that cannot be read, and a readable one that names an unsupported scheme. Bytes 0x299 and 0x29A
// hold the description's length, low byte first, so 0xFF and 0xFF give the 65535 in the expected
// text.
const QList<Spoiled> &spoiledCopies()
{
    static const QList<Spoiled> list = {
            {"catalogue_page_agile", "db2007-enc.accdb", "Test123", [](QByteArray &b) { flipPage(b, 2); },
             "The database %1 is damaged: its catalogue page cannot be read."},
            {"catalogue_page_rc4", "encrypted/db2007-oldenc.accdb", "Test123", [](QByteArray &b) { flipPage(b, 2); },
             "The database %1 is damaged: its catalogue page cannot be read."},
            {"catalogue_page_aes256", "encrypted/db2013-enc.accdb", "1234", [](QByteArray &b) { flipPage(b, 2); },
             "The database %1 is damaged: its catalogue page cannot be read."},
            {"descriptor_not_xml", "db2007-enc.accdb", "Test123",
             [](QByteArray &b) { replaceInDescriptor(b, "<keyEncryptors>", "<keyEncryptors "); },
             "The database %1 is damaged: its encryption description cannot be read: its XML descriptor is not "
             "well-formed"},
            {"descriptor_salt_not_base64", "encrypted/db2013-enc.accdb", "1234",
             [](QByteArray &b) { replaceInDescriptor(b, "saltValue=\"3MF5", "saltValue=\"3M*5"); },
             "The database %1 is damaged: its encryption description cannot be read: its XML descriptor has a salt "
             "that is not of its saltSize."},
            {"descriptor_cut_short", "encrypted/db2007-oldenc.accdb", "Test123",
             [](QByteArray &b) { b[0x299] = char(0x10); },
             "The database %1 is damaged: its encryption description cannot be read: its CryptoAPI header has a "
             "length (118) that does not fit it."},
            {"descriptor_past_the_page", "encrypted/db2007-oldenc.accdb", "Test123",
             [](QByteArray &b) { b[0x299] = char(0xFF); b[0x29A] = char(0xFF); },
             "The database %1 is damaged: its encryption description cannot be read: its encryption description "
             "(65535 bytes) runs past the first page."},
            {"standard_encryption", "encrypted/db2007-oldenc.accdb", "Test123",
             [](QByteArray &b) {
                 // The flags of the description and of its header say
                 // CryptoAPI with AES, the algorithm AES-128; the verifier's
                 // hash takes 32 bytes.
                 b[0x299] = char(0xCA);
                 // The same flags value goes into the description here and into its header at
                 // 0x2A7, so that the two agree.
                 b[0x29F] = char(0x24);
                 b[0x2A7] = char(0x24);
                 // Low byte first, these two bytes make 0x660E, the algorithm identifier of
                 // AES-128.
                 b[0x2AF] = char(0x0E);
                 b[0x2B0] = char(0x66);
             },
             "The database %1 is encrypted with ECMA-376 standard encryption (AES-128), which this system cannot "
             "decrypt. Remove its password in Access and convert that copy."},
            {"agile_with_cfb", "db2007-enc.accdb", "Test123",
             [](QByteArray &b) {
                 // The search text runs on into the salt's first letters to pick out one element,
                 // since a shorter text could match an earlier one. CBC and CFB have the same
                 // length, as the helper demands.
                 replaceInDescriptor(b, "cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"SHA1\" saltValue=\"Dp",
                                     "cipherChaining=\"ChainingModeCFB\" hashAlgorithm=\"SHA1\" saltValue=\"Dp");
             },
             "The database %1 is encrypted with agile encryption chained by ChainingModeCFB, which this system "
             "cannot decrypt. Remove its password in Access and convert that copy."},
    };
    return list;
}

class JetEncryptedCopy : public testing::TestWithParam<Spoiled> {};

TEST_P(JetEncryptedCopy, failsNamingWhatIsWrong)
{
    REQUIRE_FIXTURES();
    const Spoiled &spoiled = GetParam();
    QByteArray bytes = readFile(fixture(QString::fromLatin1(spoiled.fixture)));
    // Page 2 ends at byte 12288, so a shorter file would be written past its end; an absent
    // fixture, read as empty, also stops here.
    ASSERT_GT(bytes.size(), 3 * 4096);
    spoiled.spoil(bytes);
    QTemporaryDir dir;
    const QString path = writtenCopy(dir, QString::fromLatin1(spoiled.name) + QStringLiteral(".accdb"), bytes);
    testing::internal::CaptureStderr();
    const std::optional<QString> error = openError(path, QString::fromLatin1(spoiled.password));
    // The capture is ended before the ASSERT below, which may leave the test early and would
    // otherwise leave stderr captured.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(error) << spoiled.name << " opened";
    const QString expected = QString::fromLatin1(spoiled.expected).arg(QLatin1Char('\'') + path + QLatin1Char('\''));
    // Compared as a prefix: an entry may stop early, as descriptor_not_xml does after
    // "well-formed", and text that follows is not checked.
    EXPECT_TRUE(error->startsWith(expected)) << error->toStdString() << "\nexpected: " << expected.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Spoiled, JetEncryptedCopy, testing::ValuesIn(spoiledCopies()),
                         [](const testing::TestParamInfo<Spoiled> &info) { return std::string(info.param.name); });

// The files the process's descriptors lead to: paths and memory files, not
// pipes, sockets or devices.
QStringList openFiles()
{
    QStringList files;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // QDir::System is needed because the link of a memory file or a deleted file leads to no
    // existing path, and Qt lists such broken links only with this filter.
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        // Qt makes a relative target absolute, so a pipe comes back as a path below /proc/self/fd,
        // which the /proc/ test then drops.
        const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
        if (target.contains(QLatin1String("memfd:")) || (target.startsWith(u'/') && !target.startsWith(u"/dev/")
                                                          && !target.startsWith(u"/proc/")))
            files.append(target);
    }
    return files;
}

TEST(JetEncryptedFileCopy, isInNoFileWhileTheDatabaseIsOpen)
{
    REQUIRE_FIXTURES();
    // Taken before the open, so that files the process already holds, such as a redirected log,
    // are not counted against the database.
    const QStringList before = openFiles();
    Connection connection;
    connection.open(jetText(fixture(QStringLiteral("encrypted/db2013-enc.accdb")), QStringLiteral("1234")));
    QStringList opened = openFiles();
    // Removes one entry for each earlier descriptor, so a second descriptor on a file that was
    // already open still shows up.
    for (const QString &target : before)
        opened.removeOne(target);
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u',').toStdString();
    // Read after the descriptors were listed: the connection still serves all seven rows, so the
    // empty list was taken from a working database.
    EXPECT_EQ(rowsOf(connection, QStringLiteral("Customers")).size(), 7);
}

} // namespace
