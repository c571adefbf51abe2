// Tables whose names differ only outside the Basic Multilingual Plane
// (`Sales 😀`, `Sales 😁`) reach a SQLite file as two tables, each with
// its own rows: the reader keeps the names whole and never reads one table
// in place of the other.
#include "TabvaultProcess.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "RequiredInCi.h"

namespace {

QString sqlite(const QString &file, const QString &query)
{
    QProcess sqlite3;
    sqlite3.start(QStringLiteral("sqlite3"), {file, query});
    if (!sqlite3.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(sqlite3.readAllStandardOutput()).trimmed();
}

TEST(SourceTableNames, namesOutsideTheBasicMultilingualPlaneArriveAsTablesOfTheirOwnWithAllTheirRows)
{
    const QString source = TabvaultProcess::fixture(QStringLiteral("hostile/collidingNames.mdb"));
    if (!QFile::exists(source))
        TABVAULT_SKIP_UNLESS_CI() << "hostile/collidingNames.mdb is missing from " << TabvaultProcess::fixturesDir().toStdString();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("names.db"));
    const TabvaultResult run = TabvaultProcess::run(
            {QStringLiteral("convert"), source, QStringLiteral("--server"), QStringLiteral("sqlite:") + file});
    ASSERT_FALSE(run.crashed);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
    EXPECT_EQ(sqlite(file, QStringLiteral("SELECT count(*) FROM \"Sales \U0001F600\"")), QStringLiteral("7"));
    EXPECT_EQ(sqlite(file, QStringLiteral("SELECT count(*) FROM \"Sales \U0001F601\"")), QStringLiteral("8"));
    EXPECT_EQ(sqlite(file, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name LIKE 'Sales %'")),
              QStringLiteral("2"));
}

} // namespace
