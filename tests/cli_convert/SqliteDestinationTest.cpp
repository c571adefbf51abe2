// tabvault convert --server sqlite:PATH end to end: the file is made with
// every table and asks for no password; an existing file that is not a
// SQLite database, the Access file itself above all, is refused and left
// byte for byte as it was.
#include "TabvaultProcess.h"

#include "RequiredInCi.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QString nwindCopy(const QTemporaryDir &folder)
{
    const QString copy = folder.filePath(QStringLiteral("nwind.mdb"));
    QFile::copy(TabvaultProcess::fixture(QStringLiteral("nwind.mdb")), copy);
    return copy;
}

#define REQUIRE_NWIND()                                                                                            \
    if (!QFile::exists(TabvaultProcess::fixture(QStringLiteral("nwind.mdb")))) {                                  \
        TABVAULT_SKIP_UNLESS_CI() << "the Access fixtures are absent";                                             \
    }

TEST(SqliteDestination, makesTheFileWithEveryTableAndAsksForNoPassword)
{
    REQUIRE_NWIND();
    QTemporaryDir folder;
    const QString source = nwindCopy(folder);
    const QString file = folder.filePath(QStringLiteral("out.db"));
    // --ask-password without a terminal fails when a password is asked
    // for: the source's is given, and the file's must not be asked.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TABVAULT_SOURCE_PASSWORD"), QString());
    const TabvaultResult result = TabvaultProcess::run(
            {QStringLiteral("convert"), source, QStringLiteral("--server"), QStringLiteral("sqlite:") + file,
             QStringLiteral("--ask-password")},
            environment);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    QProcess sqlite3;
    sqlite3.start(QStringLiteral("sqlite3"),
                  {file, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")});
    ASSERT_TRUE(sqlite3.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(sqlite3.readAllStandardOutput()).trimmed(),
              QString::number(TabvaultProcess::referenceTables(source).size()));
}

TEST(SqliteDestination, aFileThatIsNoSqliteDatabaseIsRefusedAndLeftAsItWas)
{
    REQUIRE_NWIND();
    QTemporaryDir folder;
    const QString source = nwindCopy(folder);
    const QString notes = folder.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Dear diary, this is no database.\n");
    }
    for (const QString &target : {source, notes}) {
        SCOPED_TRACE(target.toStdString());
        const QByteArray before = digestOf(target);
        const TabvaultResult result = TabvaultProcess::run(
                {QStringLiteral("convert"), source, QStringLiteral("--server"), QStringLiteral("sqlite:") + target});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.contains(QLatin1String("is not a SQLite database"))) << result.err.toStdString();
        EXPECT_EQ(digestOf(target), before);
    }
}

} // namespace
