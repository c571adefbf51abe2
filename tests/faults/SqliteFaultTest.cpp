// tabvault convert into a SQLite file that another run is converting into:
// the second run is refused before it sends anything, as a second run into
// a server's database is, and the first one's tables hold its own rows only.
// And values that SQLite hands back otherwise than it stores them, or does
// not store as sent: the verification compares what is stored, and a change
// the file cannot avoid is named in the log.
#include "FaultSource.h"
#include "JetDatabaseWriter.h"
#include "TabvaultProcess.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::string text(const QString &s)
{
    return s.toStdString();
}

QString sqliteValue(const QString &file, const QString &query)
{
    QProcess sqlite3;
    sqlite3.start(QStringLiteral("sqlite3"), {file, query});
    if (!sqlite3.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(sqlite3.readAllStandardOutput()).trimmed();
}

TEST(SqliteFault, aSecondRunIntoTheSameFileIsRefusedWhileTheFirstConverts)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const qint64 rows = 300000;
    const QString big = FaultSource::write(folder.filePath(QStringLiteral("big.mdb")), QStringLiteral("Big"), rows,
                                          QStringLiteral("first run's row"));
    const QString small = FaultSource::write(folder.filePath(QStringLiteral("small.mdb")), QStringLiteral("Big"), 10,
                                            QStringLiteral("second run's row"));
    const QString file = folder.filePath(QStringLiteral("shared.db"));

    QProcess first;
    first.start(QStringLiteral(TABVAULT_BINARY),
                {QStringLiteral("convert"), big, QStringLiteral("--server"), QStringLiteral("sqlite:") + file});
    ASSERT_TRUE(first.waitForStarted());
    QString firstOut;
    for (int i = 0; i < 300 && !firstOut.contains(QLatin1String("Start processing table 'Big'")); ++i) {
        first.waitForReadyRead(100);
        firstOut += QString::fromUtf8(first.readAllStandardOutput());
    }
    ASSERT_TRUE(firstOut.contains(QLatin1String("Start processing table 'Big'"))) << text(firstOut);
    ASSERT_EQ(first.state(), QProcess::Running) << "the first run ended before the second could meet it";

    const TabvaultResult second = TabvaultProcess::run(
            {QStringLiteral("convert"), small, QStringLiteral("--server"), QStringLiteral("sqlite:") + file});
    const bool firstStillRunning = first.state() == QProcess::Running;
    ASSERT_TRUE(first.waitForFinished(120000));
    firstOut += QString::fromUtf8(first.readAllStandardOutput());

    EXPECT_TRUE(firstStillRunning) << "the first run was over before the second ended";
    EXPECT_EQ(second.exitCode, 2) << text(second.out);
    EXPECT_TRUE(second.err.contains(QStringLiteral("another run is converting into the database '%1' now").arg(file)))
            << text(second.err);
    EXPECT_FALSE(second.out.contains(QLatin1String("Start processing table"))) << text(second.out);

    EXPECT_EQ(first.exitCode(), 0) << text(firstOut);
    EXPECT_EQ(sqliteValue(file, QStringLiteral("SELECT count(*) FROM big")), QString::number(rows));
    EXPECT_EQ(sqliteValue(file, QStringLiteral("SELECT count(*) FROM big WHERE note LIKE 'second%'")),
              QStringLiteral("0"));

    // Once the first run is over, the file is free for the next.
    const TabvaultResult after = TabvaultProcess::run(
            {QStringLiteral("convert"), small, QStringLiteral("--server"), QStringLiteral("sqlite:") + file});
    EXPECT_EQ(after.exitCode, 0) << text(after.err);
    EXPECT_EQ(sqliteValue(file, QStringLiteral("SELECT count(*) FROM big")), QStringLiteral("10"));
}

// U+FFFE and U+FFFF are stored exactly, though SQLite's own UTF-16 text of
// them would be U+FFFD: the verification reads the stored bytes. A -0 is
// kept as 0 by a REAL column: the log names it, and the verification takes
// the two for one value.
TEST(SqliteValues, nonCharactersVerifyAndANegativeZeroIsNamedAsAChange)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString source = folder.filePath(QStringLiteral("values.mdb"));
    {
        JetDatabaseWriter db(source);
        TableSchema schema;
        schema.name = QStringLiteral("Values");
        schema.columns = {{QStringLiteral("ID"), Jet4::TypeLong},
                          {QStringLiteral("Note"), Jet4::TypeText, 50},
                          {QStringLiteral("Amount"), Jet4::TypeDouble}};
        TableWriter &table = db.beginTable(schema);
        table.addRow({std::int64_t(1), QString::fromUtf16(u"a\uFFFEb"), 1.5});
        table.addRow({std::int64_t(2), QString::fromUtf16(u"\uFFFF"), -0.0});
        table.addRow({std::int64_t(3), QStringLiteral("plain"), 0.0});
        db.finish();
    }
    const QString file = folder.filePath(QStringLiteral("values.db"));
    const TabvaultResult result = TabvaultProcess::run({QStringLiteral("convert"), source, QStringLiteral("--server"),
                                                        QStringLiteral("sqlite:") + file, QStringLiteral("--verify")});
    EXPECT_EQ(result.exitCode, 0) << text(result.out) << text(result.err);
    EXPECT_FALSE(result.out.contains(QLatin1String("differs"))) << text(result.out);
    EXPECT_TRUE(result.out.contains(QLatin1String("Table 'Values': warning: column 'Amount': 1 values are -0, which "
                                                  "the destination keeps as 0, without the sign")))
            << text(result.out);
    EXPECT_EQ(sqliteValue(file, QStringLiteral("SELECT hex(note) FROM \"values\" ORDER BY id")),
              QStringLiteral("61EFBFBE62\nEFBFBF\n706C61696E"));
}

} // namespace
