// tabvault convert: the conversion run without a window. The options stand
// for the wizard's pages (source, scenario, destination, tables and their two
// check boxes); the run is the wizard's own, with the log on stdout.
#include "app/Commands.h"

#include "app/CancelWatcher.h"
#include "app/ConsoleMessages.h"
#include "app/ConsoleRunObserver.h"
#include "app/ConvertOptions.h"
#include "app/InterruptFlag.h"
#include "app/InterruptPump.h"
#include "app/PasswordInput.h"
#include "app/TerminalProgressBar.h"
#include "converter/Converter.h"
#include "run/ConversionRun.h"
#include "run/RejectsFile.h"
#include "run/SystemRunClock.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

const char program[] = "tabvault convert";
const char serverPasswordVariable[] = "TABVAULT_SERVER_PASSWORD";
const char sourcePasswordVariable[] = "TABVAULT_SOURCE_PASSWORD";

// A password from its variable, else asked for when --ask-password allows.
std::optional<QString> password(const ConvertOptions &options, const char *variable, const QString &prompt,
                                ConsoleMessages &messages)
{
    if (std::getenv(variable) || !options.askPassword)
        return PasswordInput::fromEnvironment(variable);
    const std::optional<QString> asked = PasswordInput::ask(prompt);
    if (!asked)
        messages.error(QStringLiteral("--ask-password needs a terminal to ask on; set %1 instead")
                               .arg(QLatin1String(variable)));
    return asked;
}

// The table entries of the source ("name:count"), split at the last colon:
// a table name may hold one of its own.
struct SourceTable
{
    QString name;
    qint64 rows = -1;
};

QList<SourceTable> sourceTables(Converter &converter)
{
    QStringList entries;
    const qint32 count = converter.GetSourceTables(entries);
    QList<SourceTable> tables;
    for (qint32 i = 1; i <= count && i < entries.size(); ++i) {
        const QString &entry = entries.at(i);
        const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
        SourceTable table;
        table.name = colon < 0 ? entry : entry.left(colon);
        bool ok = false;
        const qint64 rows = colon < 0 ? -1 : entry.mid(colon + 1).toLongLong(&ok);
        table.rows = ok ? rows : -1;
        tables.append(table);
    }
    return tables;
}

// The name of the catalogue that a --tables name means: the same text, or
// else the one table whose name differs only in case, as Access itself
// compares names.
std::optional<QString> catalogueName(const QList<SourceTable> &tables, const QString &wanted)
{
    for (const SourceTable &table : tables)
        if (table.name == wanted)
            return table.name;
    std::optional<QString> match;
    for (const SourceTable &table : tables) {
        if (table.name.compare(wanted, Qt::CaseInsensitive) == 0) {
            if (match)
                return std::nullopt;
            match = table.name;
        }
    }
    return match;
}

} // namespace

int runConvertCommand(const QStringList &args)
{
    ConsoleMessages messages(QString::fromLatin1(program));
    QString why;
    const std::optional<ConvertOptions> parsed = ConvertOptions::parse(args, &why);
    if (!parsed) {
        messages.error(why + QStringLiteral(" (see tabvault convert --help)"));
        return 2;
    }
    const ConvertOptions &options = *parsed;
    if (options.help) {
        std::fputs(ConvertOptions::usage().toUtf8().constData(), stdout);
        return 0;
    }
    // A script the user did not name must not replace a file of the same name.
    if (options.dumpFileIsDefault && QFileInfo::exists(options.dumpFile)) {
        messages.error(QStringLiteral("'%1' exists already; name the script with --dump to replace it")
                               .arg(options.dumpFile));
        return 2;
    }

    const std::optional<QString> sourcePassword =
            password(options, sourcePasswordVariable,
                     QStringLiteral("Password of %1 (Enter for none): ").arg(options.source), messages);
    if (!sourcePassword)
        return 2;
    std::optional<QString> serverPassword = QString();
    if (options.server && isServerKind(options.server->kind)) {
        serverPassword = password(options, serverPasswordVariable,
                                  QStringLiteral("Password of %1@%2: ").arg(options.server->user, options.server->host),
                                  messages);
        if (!serverPassword)
            return 2;
    }

    InterruptFlag::install();
    InterruptPump pump;
    Converter converter(messages, pump);
    pump.setConverter(&converter);
    converter.setDestinationKind(options.dialect);
    converter.setRowJobs(options.jobs);
    converter.setServerTimeout(options.timeout);

    messages.setContext(QStringLiteral("could not open the source '%1'").arg(options.source));
    QString sourcePwd = *sourcePassword;
    converter.setSourceCodePage(options.sourceCodePage);
    if (!isTrue(converter.OpenSourceDB(options.source, sourcePwd)))
        return 2;

    const QList<SourceTable> tables = sourceTables(converter);
    RunSettings settings;
    settings.scenario = options.scenario();
    settings.ChkNoData = options.structureOnly ? 1 : 0;
    settings.ChkDropTables = options.keepTables ? 0 : 1;
    settings.ChkDesign = options.noDesign ? 0 : 1;
    settings.ChkKeepCase = options.keepCase ? 1 : 0;
    settings.TxtSourceDB = options.source;
    settings.TxtDestDumpFile = options.dumpFile;
    // A server that will not give the database starts nothing (exit 2),
    // as one that does not open.
    settings.stopWithoutDatabase = true;
    QHash<QString, qint64> rowTotals;
    QStringList picked;
    for (const QString &wanted : options.tables) {
        const std::optional<QString> name = catalogueName(tables, wanted);
        if (!name) {
            messages.error(QStringLiteral("'%1' has no user table '%2'").arg(options.source, wanted));
            return 2;
        }
        picked.append(*name);
        // The content of its multi-value, attachment and version-history
        // columns comes with a table, or the table would arrive without it.
        for (const QString &content : converter.ContentTablesOf(*name)) {
            if (!picked.contains(content))
                picked.append(content);
        }
    }
    settings.verify = options.verify;
    if (options.server) {
        settings.rejectsFileNamed = !options.rejectsFile.isEmpty();
        settings.rejectsFile = settings.rejectsFileNamed
                ? options.rejectsFile
                : RejectsFile::defaultPath(options.dumpFile, options.source, QDir::currentPath());
    }
    for (const SourceTable &table : tables) {
        settings.tables.append({table.name, options.tables.isEmpty() || picked.contains(table.name), table.rows});
        rowTotals.insert(table.name, table.rows);
    }
    if (settings.tables.isEmpty()) {
        // Nothing to convert is not a failure, unless damage hid the tables.
        if (const QString damage = converter.SourceDamage(); !damage.isEmpty()) {
            messages.error(damage);
            messages.error(QStringLiteral("'%1' lists no user tables that could be read; nothing was saved")
                                   .arg(options.source));
            return 2;
        }
        messages.error(QStringLiteral("'%1' has no user tables; nothing to convert").arg(options.source));
        return 0;
    }

    if (options.server) {
        const ServerUrl &server = *options.server;
        messages.setContext(isServerKind(server.kind) ? QStringLiteral("could not connect to %1@%2:%3")
                                                                .arg(server.user, server.host)
                                                                .arg(server.port)
                                                      : QStringLiteral("could not open the SQLite database '%1'")
                                                                .arg(server.host));
        QString host = server.host;
        QString user = server.user;
        QString pwd = *serverPassword;
        qint32 port = server.port;
        QString database = server.database;
        if (!isTrue(converter.OpenDestinationDB(host, user, pwd, port, database)))
            return 2;
        settings.databaseName = server.database;
    }
    messages.setContext(QStringLiteral("could not create or select the database '%1'").arg(settings.databaseName));

    const bool onTerminal = ::isatty(STDERR_FILENO) == 1;
    std::unique_ptr<TerminalProgressBar> bar;
    if (onTerminal)
        bar = std::make_unique<TerminalProgressBar>(stderr);
    ConsoleRunObserver observer(messages, bar.get(), rowTotals);
    SystemRunClock clock;
    ConversionRun run(converter, clock);
    // The run checks for Ctrl-C between statements; one that waits on the
    // server (a locked table) is stopped by the server at the watcher's
    // request, so that the cancel takes effect within a second.
    CancelWatcher watcher([] { return InterruptFlag::raised(); }, [&] { pump.cancelRunning(); });
    const RunOutcome outcome = run.run(settings, observer);
    watcher.stop();
    observer.finish();
    if (!outcome.log.isEmpty())
        observer.writeLog(ConversionRun::lineEnd);

    if (!outcome.started)
        return 2;
    const QString report = ConversionRun::lineEnd + outcome.report.text(ConversionRun::lineEnd);
    std::fputs(report.toUtf8().constData(), stdout);
    std::fflush(stdout);
    bool reportWritten = true;
    if (!options.reportFile.isEmpty()) {
        QSaveFile file(options.reportFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(outcome.report.json()) < 0 || !file.commit()) {
            messages.error(QStringLiteral("could not write the report '%1': %2").arg(options.reportFile, file.errorString()));
            reportWritten = false;
        }
    }
    if (!outcome.report.rejectsError.isEmpty())
        messages.error(outcome.report.rejectsError);
    // The counts cover every table asked for, those the run never reached too.
    const RunReport::Totals sum = outcome.report.totals();
    if (outcome.cancelled) {
        QString message = QStringLiteral("cancelled; the table in progress ended early (%1 tables: %2)")
                                  .arg(sum.tables)
                                  .arg(outcome.report.statusCounts());
        if (!outcome.partialDumpFile.isEmpty())
            message += QStringLiteral("; the script written so far is '%1'").arg(outcome.partialDumpFile);
        messages.error(message);
        return 1;
    }
    if (!outcome.connectionLost.isEmpty())
        messages.error(QStringLiteral("the connection to the server was lost (%1); the run stopped there, and the "
                                      "log says how far each table got")
                               .arg(outcome.connectionLost));
    if (outcome.tablesFailed > 0) {
        const QString notStarted =
                sum.notStarted > 0 ? QStringLiteral(", %1 not started").arg(sum.notStarted) : QString();
        messages.error(QStringLiteral("%1 of %2 tables failed%3; the log says why")
                               .arg(outcome.tablesFailed)
                               .arg(sum.tables)
                               .arg(notStarted));
        return 1;
    }
    // A log the reader cut off is not the whole account of the run.
    return outcome.succeeded() && !observer.logCut() && reportWritten && outcome.report.rejectsError.isEmpty() ? 0 : 1;
}
