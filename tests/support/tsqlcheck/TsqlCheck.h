// Runs the strict offline SQL Server checker on a script, so that any test can
// hold what it writes or sends to what SQL Server takes: every statement parsed
// with a full T-SQL grammar and every literal checked against its column.
#pragma once

#include <QString>
#include <QStringList>

struct TsqlCheckResult
{
    bool ran = false;          // the checker ran and printed its summary
    qint64 statements = -1;
    qint64 problems = -1;
    QString output;            // what it printed (problems, summary), or why it did not run

    bool passed() const { return ran && problems == 0 && statements > 0; }
};

namespace TsqlCheck {

// The checker's path; empty when it is not configured.
QString program();
// Checks the script file; the statements themselves, when given, are written
// to a temporary file first, one a line ending in CR LF as the dump file has them.
TsqlCheckResult checkFile(const QString &scriptPath);
TsqlCheckResult checkStatements(const QStringList &statements);

} // namespace TsqlCheck
