#include "MdbToolsReference.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <unistd.h>

#ifndef TABVAULT_FIXTURES_DIR
#define TABVAULT_FIXTURES_DIR ""
#endif

namespace {

const QString nullMark = QStringLiteral("\x01NULL\x01");

// CSV as mdb-export writes it: fields quoted with '"' and the quote doubled
// inside, unquoted fields as they stand, rows ending in a newline outside
// quotes. A field that equals nullMark unquoted is Null.
QList<MdbToolsReference::Row> parseCsv(const QString &text)
{
    QList<MdbToolsReference::Row> rows;
    MdbToolsReference::Row row;
    QString field;
    bool quoted = false, inQuotes = false, any = false;
    auto endField = [&] {
        if (!quoted && field == nullMark)
            row.append(std::nullopt);
        else
            row.append(field);
        field.clear();
        quoted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        any = true;
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field.append(c);
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field.append(c);
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            endField();
        } else if (c == QLatin1Char('\n')) {
            endField();
            rows.append(row);
            row.clear();
            any = false;
        } else {
            field.append(c);
        }
    }
    if (any) {
        endField();
        rows.append(row);
    }
    return rows;
}

} // namespace

QString MdbToolsReference::fixturesDir()
{
    const QString dir = QString::fromUtf8(TABVAULT_FIXTURES_DIR);
    return !dir.isEmpty() && QDir(dir).exists() ? QDir(dir).absolutePath() : QString();
}

QString MdbToolsReference::fixture(const QString &name)
{
    return fixturesDir() + QLatin1Char('/') + name;
}

QStringList MdbToolsReference::fixtureFiles()
{
    const QString dir = fixturesDir();
    if (dir.isEmpty())
        return {};
    QStringList files;
    for (const QString &name : QDir(dir).entryList({QStringLiteral("*.mdb"), QStringLiteral("*.accdb")},
                                                    QDir::Files, QDir::Name))
        files.append(name);
    return files;
}

MdbToolsReference::Output MdbToolsReference::run(const QString &program, const QStringList &arguments,
                                                  const QByteArray &extraEnvironment)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // A password only when the caller gives one.
    environment.remove(QStringLiteral("TABVAULT_SOURCE_PASSWORD"));
    if (!extraEnvironment.isEmpty()) {
        const qsizetype eq = extraEnvironment.indexOf('=');
        environment.insert(QString::fromUtf8(extraEnvironment.left(eq)), QString::fromUtf8(extraEnvironment.mid(eq + 1)));
    }
    process.setProcessEnvironment(environment);
    // No controlling terminal: nothing run here can ask the user anything.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start(program, arguments);
    process.closeWriteChannel();
    Output output;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        output.err = "timed out";
        return output;
    }
    output.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    output.out = process.readAllStandardOutput();
    output.err = process.readAllStandardError();
    return output;
}

QStringList MdbToolsReference::userTables(const QString &file)
{
    const Output output = run(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), file});
    return QString::fromUtf8(output.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

qint64 MdbToolsReference::rowCount(const QString &file, const QString &table)
{
    const Output output = run(QStringLiteral("mdb-count"), {file, table});
    bool ok = false;
    const qint64 count = QString::fromUtf8(output.out).trimmed().toLongLong(&ok);
    return ok ? count : -1;
}

QList<MdbToolsReference::Row> MdbToolsReference::exportRows(const QString &file, const QString &table,
                                                             QStringList *header)
{
    const QString iso = QStringLiteral("%Y-%m-%d %H:%M:%S");
    const Output output = run(QStringLiteral("mdb-export"),
                              {QStringLiteral("-D"), iso, QStringLiteral("-T"), iso, QStringLiteral("-b"),
                               QStringLiteral("hex"), QStringLiteral("-0"), nullMark, file, table});
    QList<Row> rows = parseCsv(QString::fromUtf8(output.out));
    if (!rows.isEmpty()) {
        if (header) {
            header->clear();
            for (const auto &name : rows.first())
                header->append(name.value_or(QString()));
        }
        rows.removeFirst();
    }
    return rows;
}

QStringList MdbToolsReference::indexLines(const QString &file)
{
    const Output output = run(QStringLiteral("mdb-schema"), {file, QStringLiteral("mysql")});
    static const QRegularExpression line(
            QStringLiteral("^ALTER TABLE `(.*)` ADD (PRIMARY KEY|UNIQUE INDEX `(.*)`|INDEX `(.*)`) \\((.*)\\);$"));
    static const QRegularExpression column(QStringLiteral("`([^`]*)`( DESC)?"));
    QStringList lines;
    for (const QString &text : QString::fromUtf8(output.out).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch())
            continue;
        QStringList columns;
        for (auto it = column.globalMatch(match.captured(5)); it.hasNext();) {
            const QRegularExpressionMatch named = it.next();
            columns.append(named.captured(1) + named.captured(2));
        }
        const QString kind = match.captured(2);
        QString what;
        if (kind == QLatin1String("PRIMARY KEY"))
            what = QStringLiteral("PRIMARY KEY");
        else if (kind.startsWith(QLatin1String("UNIQUE")))
            what = match.captured(3) + QStringLiteral("|UNIQUE");
        else
            what = match.captured(4) + QStringLiteral("|INDEX");
        lines.append(match.captured(1) + QLatin1Char('|') + what + QLatin1Char('|') + columns.join(QLatin1Char(',')));
    }
    return lines;
}
