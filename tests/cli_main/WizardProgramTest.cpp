// The window lives in a program of its own: tabvault's commands start without
// the window's libraries (Qt Gui, Widgets), as the dynamic linker itself
// reports the files it loads, and tabvault without a command hands its
// process over to the wizard's program, or says why it cannot.
#include "RequiredInCi.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString fixture = QStringLiteral(TABVAULT_FIXTURES_DIR "/nwind.mdb");

struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

Outcome run(const QString &program, const QStringList &args, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    process.closeWriteChannel();
    Outcome result;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Every file the dynamic linker of the command's process reported loading.
QString loadedFiles(const QString &traceFolder)
{
    QString all;
    const QDir folder(traceFolder);
    for (const QString &name : folder.entryList({QStringLiteral("ld.*")}, QDir::Files)) {
        QFile trace(folder.filePath(name));
        if (trace.open(QIODevice::ReadOnly))
            all += QString::fromLocal8Bit(trace.readAll());
    }
    return all;
}

TEST(WizardProgram, theCommandsLoadNoWindowLibrary)
{
    if (!QFileInfo::exists(fixture))
        TABVAULT_SKIP_UNLESS_CI() << fixture.toStdString() << " is absent";
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString dump = work.filePath(QStringLiteral("nwind.sql"));
    const struct
    {
        const char *name;
        QStringList args;
    } cases[] = {
            {"--version", {QStringLiteral("--version")}},
            {"--help", {QStringLiteral("--help")}},
            {"convert --help", {QStringLiteral("convert"), QStringLiteral("--help")}},
            {"tables", {QStringLiteral("tables"), fixture}},
            {"convert to a script", {QStringLiteral("convert"), fixture, QStringLiteral("--dump"), dump}},
    };
    int index = 0;
    for (const auto &command : cases) {
        SCOPED_TRACE(command.name);
        const QString traceFolder = work.filePath(QStringLiteral("trace%1").arg(index++));
        ASSERT_TRUE(QDir().mkpath(traceFolder));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        environment.insert(QStringLiteral("LD_DEBUG_OUTPUT"), traceFolder + QStringLiteral("/ld"));
        const Outcome result = run(QStringLiteral(TABVAULT_BINARY), command.args, environment);
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QString loaded = loadedFiles(traceFolder);
        // The trace is there and names what the program does load.
        EXPECT_TRUE(loaded.contains(QStringLiteral("libQt6Core.so"))) << loaded.left(2000).toStdString();
        EXPECT_FALSE(loaded.contains(QStringLiteral("libQt6Gui.so")));
        EXPECT_FALSE(loaded.contains(QStringLiteral("libQt6Widgets.so")));
    }
    EXPECT_TRUE(QFileInfo(dump).size() > 0);
}

// The process that tabvault was started as becomes the wizard's program,
// with its window libraries, and stays until the window closes.
TEST(WizardProgram, tabvaultWithAFileBecomesTheWizardsProgram)
{
    if (!QFileInfo::exists(fixture))
        TABVAULT_SKIP_UNLESS_CI() << fixture.toStdString() << " is absent";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TABVAULT_BINARY), {fixture});
    ASSERT_TRUE(process.waitForStarted());
    const QString proc = QStringLiteral("/proc/%1/").arg(process.processId());
    bool windowLibraries = false;
    for (QDeadlineTimer deadline(60000); !deadline.hasExpired() && !windowLibraries;) {
        QFile maps(proc + QStringLiteral("maps"));
        if (maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Widgets.so"))
            windowLibraries = true;
        else if (process.state() != QProcess::Running)
            break;
        else
            QThread::msleep(50);
    }
    const QString program = QFile::symLinkTarget(proc + QStringLiteral("exe"));
    const bool running = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished();
    EXPECT_TRUE(windowLibraries) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(running);
    EXPECT_EQ(QFileInfo(program).canonicalFilePath(), QFileInfo(QStringLiteral(TABVAULT_WIZARD_BINARY)).canonicalFilePath());
}

// A tabvault whose wizard program is in none of its places opens no window,
// names where it looked, and still runs its commands.
TEST(WizardProgram, aMissingWizardProgramIsNamedAndTheCommandsStillRun)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString alone = folder.filePath(QStringLiteral("tabvault"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TABVAULT_BINARY), alone));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Outcome wizard = run(alone, {}, environment);
    EXPECT_EQ(wizard.exitCode, 2);
    EXPECT_EQ(wizard.out, QString());
    EXPECT_TRUE(wizard.err.contains(QStringLiteral("tabvault: cannot start the wizard: its program is missing")))
            << wizard.err.toStdString();
    EXPECT_TRUE(wizard.err.contains(folder.filePath(QStringLiteral("tabvault-wizard")))) << wizard.err.toStdString();
    const Outcome version = run(alone, {QStringLiteral("--version")}, environment);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QStringLiteral("tabvault " TABVAULT_VERSION "\n"));
}

} // namespace
