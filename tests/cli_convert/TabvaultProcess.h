// Runs the tabvault binary as a user would, with its own environment, and
// keeps what it wrote to stdout and stderr; plus the fixture files and the
// mdbtools reference readings the end-to-end tests compare against.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <utility>

struct TabvaultResult
{
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;
};

namespace TabvaultProcess {

// Runs `tabvault ARGS`, with the variables of extra added to the
// environment and, when given, in another working directory.
TabvaultResult run(const QStringList &args, const QProcessEnvironment &extra = {},
                   const QString &workingDirectory = {});

QString fixturesDir();
// Empty when the fixtures folder is absent.
QStringList fixtureFiles();
QString fixture(const QString &fileName);

// The user tables as mdb-tables lists them, and a table's rows as mdb-count counts them.
QStringList referenceTables(const QString &file);
qint64 referenceRowCount(const QString &file, const QString &table);

} // namespace TabvaultProcess
