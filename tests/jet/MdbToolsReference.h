// The independent reader the Jet tests compare with: mdbtools' command-line
// tools, run as separate processes, their output parsed back into values.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include <ostream>

// Test names and messages show texts as texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << text.toStdString();
}

namespace MdbToolsReference {

// The fixture folder, or an empty text when it is absent.
QString fixturesDir();
QString fixture(const QString &name);

// The files of the fixture folder that are Access databases.
QStringList fixtureFiles();

struct Output
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
// Runs a program with a UTF-8 locale (the tools convert names through it),
// without a terminal, with the one extra variable "NAME=value" if given.
Output run(const QString &program, const QStringList &arguments, const QByteArray &extraEnvironment = {});

QStringList userTables(const QString &file);          // mdb-tables -1
qint64 rowCount(const QString &file, const QString &table); // mdb-count

// One exported row: a value per column, nothing for Null.
using Row = QList<std::optional<QString>>;
// mdb-export with ISO dates ("%Y-%m-%d %H:%M:%S") and binary as hex.
QList<Row> exportRows(const QString &file, const QString &table, QStringList *header = nullptr);

// mdb-schema FILE mysql's index lines, as "table|PRIMARY KEY|cols" or
// "table|name|UNIQUE or INDEX|cols" with the columns joined by ",", each
// descending one followed by " DESC".
QStringList indexLines(const QString &file);

} // namespace MdbToolsReference
