// tabvault run with no command, as a user runs it: --version, --help, and
// words that open no window.
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct Output
{
    int exitCode = -1;
    QString out;
    QString err;
};

Output tabvault(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(TABVAULT_BINARY), args);
    process.closeWriteChannel();
    Output output;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return output;
    }
    output.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    output.out = QString::fromUtf8(process.readAllStandardOutput());
    output.err = QString::fromUtf8(process.readAllStandardError());
    return output;
}

TEST(MainCommandLine, versionIsOneLineWithTheBuildsVersion)
{
    const Output version = tabvault({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QStringLiteral("tabvault " TABVAULT_VERSION "\n"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^tabvault \\d+\\.\\d+\\.\\d+\\n$")).match(version.out).hasMatch())
            << version.out.toStdString();
    EXPECT_EQ(version.err, QString());
}

TEST(MainCommandLine, helpNamesEveryCommand)
{
    for (const QString &flag : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const Output help = tabvault({flag});
        EXPECT_EQ(help.exitCode, 0) << flag.toStdString();
        for (const char *part : {"tabvault tables", "tabvault convert", "--version"})
            EXPECT_TRUE(help.out.contains(QLatin1String(part))) << flag.toStdString() << " lacks " << part;
    }
}

TEST(MainCommandLine, aWordThatIsNoCommandIsRefused)
{
    const Output typo = tabvault({QStringLiteral("convrt")});
    EXPECT_EQ(typo.exitCode, 2);
    EXPECT_EQ(typo.out, QString());
    EXPECT_TRUE(typo.err.contains(QStringLiteral("unknown command 'convrt'"))) << typo.err.toStdString();
}

// Two files would be two windows; the program says so and opens none.
TEST(MainCommandLine, twoAccessFilesOpenNoWindow)
{
    const Output two = tabvault({QStringLiteral("a.mdb"), QStringLiteral("b.mdb")});
    EXPECT_EQ(two.exitCode, 2);
    EXPECT_TRUE(two.err.contains(QStringLiteral("the wizard opens one Access file"))) << two.err.toStdString();
}

} // namespace
