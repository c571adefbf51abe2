// Runs a command-line tool a test compares with (mdbtools, a server's client)
// and takes its output. A tool that did not start, did not finish in time or
// crashed fails the test with the reason, and its run holds no exit code of
// 0: QProcess alone reports a program it could not start as one that exited
// normally with code 0 and printed nothing, which a test would read as a
// wrong answer of the tool (or, worse, as an empty one).
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

struct ToolRun
{
    int exitCode = -1;    // -1 unless the tool ran to its end
    QString out;          // its standard output and error, as UTF-8
    QString err;
    QString failure;      // why the tool did not run to its end; empty when it did

    bool ran() const { return failure.isEmpty(); }
};

// What a tool is given beside its arguments: the environment it runs in
// (the test's own when empty) and a file for its standard input (none when
// empty), as a server's client loads a script.
struct ToolInput
{
    QProcessEnvironment environment;
    QString standardInputFile;
};

inline ToolRun runTool(const QString &program, const QStringList &args, const ToolInput &input,
                       int timeoutMs = 120000)
{
    ToolRun run;
    QProcess process;
    if (!input.environment.isEmpty())
        process.setProcessEnvironment(input.environment);
    if (!input.standardInputFile.isEmpty())
        process.setStandardInputFile(input.standardInputFile);
    process.start(program, args);
    process.closeWriteChannel();
    if (!process.waitForStarted()) {
        run.failure = QStringLiteral("did not start: ") + process.errorString();
    } else if (!process.waitForFinished(timeoutMs)) {
        run.failure = QStringLiteral("did not finish within %1 s").arg(timeoutMs / 1000.0);
        process.kill();
        process.waitForFinished();
    } else if (process.exitStatus() != QProcess::NormalExit) {
        run.failure = QStringLiteral("crashed: ") + process.errorString();
    } else {
        run.exitCode = process.exitCode();
    }
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    if (!run.ran())
        ADD_FAILURE() << program.toStdString() << " " << args.join(QLatin1Char(' ')).toStdString() << " "
                      << run.failure.toStdString();
    return run;
}

inline ToolRun runTool(const QString &program, const QStringList &args, int timeoutMs = 120000)
{
    return runTool(program, args, ToolInput(), timeoutMs);
}
