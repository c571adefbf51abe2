// The commands of the tabvault executable. Each returns the process's exit
// status: 0 success, 1 some work failed or was cancelled, 2 nothing could start.
#pragma once

#include <QString>
#include <QStringList>

QString mainUsage();
int runTablesCommand(const QStringList &args);
int runConvertCommand(const QStringList &args);
// The wizard, with sourceFile chosen on its source page unless it is empty.
// Returns only when its program cannot be started.
int runWizard(const QString &sourceFile);
