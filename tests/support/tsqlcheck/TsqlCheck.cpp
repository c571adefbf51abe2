#include "tsqlcheck/TsqlCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

QString TsqlCheck::program()
{
    return QStringLiteral(TABVAULT_TSQL_CHECK);
}

TsqlCheckResult TsqlCheck::checkFile(const QString &scriptPath)
{
    TsqlCheckResult result;
    if (!QFileInfo(program()).isExecutable()) {
        result.output = QStringLiteral("the SQL Server checker is missing: ") + program();
        return result;
    }
    QProcess process;
    process.start(program(), {QStringLiteral("--max"), QStringLiteral("40"), scriptPath});
    // The first run installs the checker's runtime package; later ones parse only.
    if (!process.waitForFinished(600000)) {
        process.kill();
        process.waitForFinished();
        result.output = QStringLiteral("the SQL Server checker did not finish");
        return result;
    }
    result.output = QString::fromUtf8(process.readAllStandardOutput())
            + QString::fromUtf8(process.readAllStandardError());
    static const QRegularExpression summary(QStringLiteral(R"(statements: (\d+), problems: (\d+)\s*$)"));
    const QRegularExpressionMatch match = summary.match(result.output);
    if (match.hasMatch()) {
        result.ran = true;
        result.statements = match.captured(1).toLongLong();
        result.problems = match.captured(2).toLongLong();
    }
    return result;
}

TsqlCheckResult TsqlCheck::checkStatements(const QStringList &statements)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("statements.sql"));
    QFile file(path);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly)) {
        TsqlCheckResult result;
        result.output = QStringLiteral("cannot write the statements to check");
        return result;
    }
    for (const QString &statement : statements)
        file.write(statement.toUtf8() + "\r\n");
    file.close();
    return checkFile(path);
}
