// What the dump file holds of a text: exactly its UTF-8 bytes as
// QString::toUtf8 gives them, then the tail, whatever the text holds and
// wherever it holds it (the text is looked over several units at a time).
#include "run/DumpFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(DumpFileText, isWrittenAsItsUtf8BytesFollowedByTheTail)
{
    const QString ascii = QStringLiteral("Insert into t values('abcdefghijklmnopqrstuvwxyz');");
    QStringList texts{ascii, QString(), QStringLiteral("x")};
    // Each kind of character at every place of a long ASCII text: two and
    // three bytes, a whole pair, and halves of a pair alone (which become
    // '?', as toUtf8 writes them), also as the very last unit.
    const QString kinds[] = {QStringLiteral("\u00e4"), QStringLiteral("\u20ac"), QString::fromUtf16(u"\xD83D\xDE00", 2),
                             QString::fromUtf16(u"\xD83D", 1), QString::fromUtf16(u"\xDE00", 1),
                             QString::fromUtf16(u"\xDE00\xD83D", 2)};
    for (const QString &kind : kinds) {
        for (qsizetype at = 0; at <= ascii.size(); ++at)
            texts << ascii.left(at) + kind + ascii.mid(at);
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("dump.sql"));
    DumpFile dump;
    ASSERT_EQ(dump.open(path, QString()), QString());
    QByteArray expected;
    for (const QString &text : std::as_const(texts)) {
        dump.write(text, ";\r\n");
        expected += text.toUtf8() + ";\r\n";
    }
    ASSERT_TRUE(dump.finish(true)) << dump.writeError().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);
}

// Another run finishes between this run's open and its lock: it renames the
// partial file, the one just opened, over the script's name. The lock then
// lands on that finished script, which must stay as it is: this run writes a
// partial file of its own instead.
TEST(DumpFileLock, neverTakesAScriptAnotherRunHasJustRenamedIntoPlace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("dump.sql"));
    const QByteArray finished("Create table t( id int );\r\n");
    {
        QFile other(DumpFile::partialPathOf(path));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        ASSERT_EQ(other.write(finished), finished.size());
    }
    DumpFile dump;
    bool renamed = false;
    dump.setOpenedHook([&] {
        if (!renamed)
            renamed = QFile::rename(DumpFile::partialPathOf(path), path);
    });
    ASSERT_EQ(dump.open(path, QString()), QString());
    ASSERT_TRUE(renamed);
    dump.write(QByteArray("Insert into t values(1);\r\n"));
    dump.flush();
    EXPECT_FALSE(dump.finish(false));   // cancelled: its partial file stays

    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    EXPECT_EQ(script.readAll(), finished);
    QFile partial(DumpFile::partialPathOf(path));
    ASSERT_TRUE(partial.open(QIODevice::ReadOnly));
    EXPECT_EQ(partial.readAll(), QByteArray("Insert into t values(1);\r\n"));
}

} // namespace
