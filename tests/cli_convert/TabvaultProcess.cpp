#include "TabvaultProcess.h"

#include "ToolRun.h"

#include <QDir>
#include <QProcess>

TabvaultResult TabvaultProcess::run(const QStringList &args, const QProcessEnvironment &extra,
                                    const QString &workingDirectory)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The test run's own passwords never leak into a run that did not ask for them.
    environment.remove(QStringLiteral("TABVAULT_SERVER_PASSWORD"));
    environment.remove(QStringLiteral("TABVAULT_SOURCE_PASSWORD"));
    environment.insert(extra);
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(TABVAULT_BINARY), args);
    process.closeWriteChannel();
    TabvaultResult result;
    if (!process.waitForFinished(240000)) {
        process.kill();
        process.waitForFinished();
        result.crashed = true;
    }
    result.crashed = result.crashed || process.exitStatus() != QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString TabvaultProcess::fixturesDir()
{
    return QStringLiteral(TABVAULT_FIXTURES_DIR);
}

QStringList TabvaultProcess::fixtureFiles()
{
    const QDir dir(fixturesDir());
    if (!dir.exists())
        return {};
    return dir.entryList({QStringLiteral("*.mdb"), QStringLiteral("*.accdb")}, QDir::Files, QDir::Name);
}

QString TabvaultProcess::fixture(const QString &fileName)
{
    return QDir(fixturesDir()).filePath(fileName);
}

QStringList TabvaultProcess::referenceTables(const QString &file)
{
    const ToolRun r = runTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), file});
    if (r.exitCode != 0)
        return {};
    QStringList tables = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &table : tables)
        table = table.trimmed();
    tables.removeAll(QString());
    return tables;
}

qint64 TabvaultProcess::referenceRowCount(const QString &file, const QString &table)
{
    const ToolRun r = runTool(QStringLiteral("mdb-count"), {file, table});
    bool ok = false;
    const qint64 count = r.out.trimmed().toLongLong(&ok);
    return r.exitCode == 0 && ok ? count : -1;
}
