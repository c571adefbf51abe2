#include "app/ConvertOptions.h"

#include <QFileInfo>

namespace {

std::optional<ConvertOptions> failed(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

// A Windows code page by its number, alone or after "cp" or "windows-".
std::optional<quint16> codePageNamed(const QString &name)
{
    QString number = name.trimmed().toLower();
    for (const QLatin1String prefix : {QLatin1String("windows-"), QLatin1String("cp")}) {
        if (number.startsWith(prefix)) {
            number = number.mid(prefix.size());
            break;
        }
    }
    bool isNumber = false;
    const uint codePage = number.toUInt(&isNumber);
    if (!isNumber || codePage == 0 || codePage > 65535)
        return std::nullopt;
    return quint16(codePage);
}

std::optional<DestinationKind> dialectNamed(const QString &name)
{
    if (name == QLatin1String("mssql"))
        return DestinationKind::SqlServer;
    if (name == QLatin1String("mysql"))
        return DestinationKind::MySql;
    if (name == QLatin1String("postgresql"))
        return DestinationKind::PostgreSql;
    if (name == QLatin1String("sqlite"))
        return DestinationKind::Sqlite;
    return std::nullopt;
}

} // namespace

qint16 ConvertOptions::scenario() const
{
    if (!server)
        return 1;
    return dumpFile.isEmpty() ? 0 : 2;
}

QString ConvertOptions::usage()
{
    return QStringLiteral(
            "Usage: tabvault convert SOURCE [--dump FILE] [--server KIND://USER@HOST[:PORT]/DATABASE]\n"
            "                        [--server sqlite:PATH] [--tables NAME,...] [--structure-only]\n"
            "                        [--keep-tables] [--no-design] [--keep-case]\n"
            "                        [--dialect mssql|mysql|postgresql|sqlite]\n"
            "                        [--jobs N] [--timeout SECONDS] [--ask-password]\n"
            "                        [--verify] [--rejects FILE] [--report FILE]\n"
            "                        [--source-codepage NAME]\n"
            "\n"
            "Converts the tables of the Access database SOURCE (.mdb or .accdb, an encrypted\n"
            ".accdb with its password) into a SQL script, a server database, or both.\n"
            "\n"
            "  --dump FILE         write the statements to FILE (UTF-8, one statement per\n"
            "                      line, CR LF). They go to FILE.partial, which becomes\n"
            "                      FILE only when the run wrote every statement; a failed\n"
            "                      or cancelled run leaves FILE.partial. A second run into\n"
            "                      the same FILE meanwhile is refused. Without --dump and\n"
            "                      --server the script goes to SOURCE's name with .sql in\n"
            "                      the current folder, which must not exist yet.\n"
            "  --server KIND://USER@HOST[:PORT]/DATABASE\n"
            "                      convert straight into DATABASE on the server, created when\n"
            "                      missing. KIND is mssql (SQL Server, port 1433 by default),\n"
            "                      mysql (MySQL or MariaDB, port 3306 by default) or\n"
            "                      postgresql (PostgreSQL, port 5432 by default).\n"
            "                      With --dump too, both are written.\n"
            "  --server sqlite:PATH\n"
            "                      convert into the SQLite database file PATH, created when\n"
            "                      missing; no server, login or password\n"
            "  --tables NAME,...   convert only these tables (the option may be repeated);\n"
            "                      by default every user table, in catalogue order; the\n"
            "                      tables holding a table's multi-value, attachment and\n"
            "                      version-history content come with it\n"
            "  --structure-only    create the tables without copying their rows\n"
            "  --keep-tables       do not drop a destination table before creating it\n"
            "  --no-design         the tables' columns, keys and rows alone: no AutoNumber\n"
            "                      counters, NOT NULL of required fields, defaults,\n"
            "                      validation rules, descriptions or relationships\n"
            "  --keep-case         name the destination's tables and columns as Access has\n"
            "                      them; by default they are in lower case\n"
            "  --dialect KIND      the SQL of a script written without --server: mssql\n"
            "                      (the default), mysql, postgresql or sqlite; with --server,\n"
            "                      the server's kind\n"
            "  --jobs N            load a MySQL or MariaDB table's rows over N connections\n"
            "                      at once (1 to 64, default 4), for a server that inserts\n"
            "                      with one thread a connection; 1 keeps to one\n"
            "  --timeout SECONDS   how long the server may leave a statement unanswered\n"
            "                      (1 to 86400, default 60) before the run takes it as\n"
            "                      lost and stops there\n"
            "  --ask-password      ask for the passwords not given in the environment,\n"
            "                      on the terminal without echo\n"
            "  --verify            read each table back from the server after loading it\n"
            "                      and compare it with the source: the row count and a\n"
            "                      digest of every value; a difference fails the table\n"
            "  --rejects FILE      keep the rows the server refuses in FILE, each as its\n"
            "                      insert statement after a comment with the table and\n"
            "                      the server's reason, to load once the cause is removed.\n"
            "                      FILE is emptied first. By default, when a row is\n"
            "                      refused: the script's name (or else SOURCE's, in the\n"
            "                      current folder) with .rejected.sql\n"
            "  --report FILE       write the closing report to FILE as JSON: one object\n"
            "                      per table (counts, seconds, status, first refusal,\n"
            "                      warnings, verification) and the totals\n"
            "  --source-codepage NAME\n"
            "                      read the text of an Access 97 (Jet 3) file in this\n"
            "                      Windows code page (1251, cp1253, windows-936...)\n"
            "                      instead of the one its header records, which is 1252\n"
            "                      even for files written on Cyrillic, Greek or Chinese\n"
            "                      systems; later formats keep Unicode and ignore it\n"
            "  --help              this text\n"
            "\n"
            "Passwords are never taken from arguments, which every user of the machine can\n"
            "read: the server's comes from TABVAULT_SERVER_PASSWORD, the Access database's\n"
            "from TABVAULT_SOURCE_PASSWORD, or both are asked for with --ask-password.\n"
            "\n"
            "The run's log goes to stdout, followed by the closing report: one line per\n"
            "table with its rows in the source, written, refused and not read, its\n"
            "seconds and its status (converted, failed, incomplete, not started), then\n"
            "the totals and the files written. On a terminal, stderr shows a progress bar per\n"
            "table; errors go to stderr, one line each. Ctrl-C (or SIGTERM, SIGHUP)\n"
            "cancels: the table in progress ends early, the log says so, the script is\n"
            "closed; a second Ctrl-C ends the program at once.\n"
            "\n"
            "Exit status: 0 every table converted; 1 some table failed, the script could\n"
            "not be written whole, the run was cancelled, or the log could not be written\n"
            "to stdout; 2 nothing could start (bad arguments, a source or server that\n"
            "does not open, a script that cannot be created when it is the only\n"
            "destination).\n");
}

std::optional<ConvertOptions> ConvertOptions::parse(const QStringList &args, QString *error)
{
    ConvertOptions options;
    std::optional<DestinationKind> dialect;
    QStringList sources;
    bool dumpGiven = false;
    bool timeoutGiven = false;
    bool optionsEnded = false;

    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (optionsEnded || !arg.startsWith(QLatin1String("--")) || arg == QLatin1String("-")) {
            if (!optionsEnded && arg.startsWith(QLatin1Char('-')) && arg.size() > 1)
                return failed(error, QStringLiteral("unknown option '%1'").arg(arg));
            sources.append(arg);
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // --name VALUE or --name=VALUE for the options that take a value.
        QString name = arg;
        std::optional<QString> inlineValue;
        if (const qsizetype eq = arg.indexOf(QLatin1Char('=')); eq > 0) {
            name = arg.left(eq);
            inlineValue = arg.mid(eq + 1);
        }
        const auto value = [&]() -> std::optional<QString> {
            if (inlineValue)
                return inlineValue;
            if (i + 1 < args.size())
                return args.at(++i);
            return std::nullopt;
        };
        const bool takesValue = name == QLatin1String("--dump") || name == QLatin1String("--server")
                || name == QLatin1String("--tables") || name == QLatin1String("--dialect")
                || name == QLatin1String("--jobs") || name == QLatin1String("--timeout")
                || name == QLatin1String("--rejects")
                || name == QLatin1String("--report") || name == QLatin1String("--source-codepage");
        if (!takesValue && inlineValue)
            return failed(error, QStringLiteral("option '%1' takes no value").arg(name));

        if (name == QLatin1String("--help")) {
            options.help = true;
        } else if (name == QLatin1String("--structure-only")) {
            options.structureOnly = true;
        } else if (name == QLatin1String("--keep-tables")) {
            options.keepTables = true;
        } else if (name == QLatin1String("--no-design")) {
            options.noDesign = true;
        } else if (name == QLatin1String("--keep-case")) {
            options.keepCase = true;
        } else if (name == QLatin1String("--ask-password")) {
            options.askPassword = true;
        } else if (name == QLatin1String("--verify")) {
            options.verify = true;
        } else if (takesValue) {
            const std::optional<QString> given = value();
            if (!given)
                return failed(error, QStringLiteral("option '%1' needs a value").arg(name));
            if (name == QLatin1String("--dump")) {
                if (dumpGiven)
                    return failed(error, QStringLiteral("--dump is given twice"));
                if (given->isEmpty())
                    return failed(error, QStringLiteral("--dump needs a file name"));
                dumpGiven = true;
                options.dumpFile = *given;
            } else if (name == QLatin1String("--server")) {
                if (options.server)
                    return failed(error, QStringLiteral("--server is given twice"));
                QString why;
                const ServerUrl address = ServerUrl::parse(*given, &why);
                if (address.host.isEmpty())
                    return failed(error, why);
                options.server = address;
            } else if (name == QLatin1String("--rejects") || name == QLatin1String("--report")) {
                QString &file = name == QLatin1String("--rejects") ? options.rejectsFile : options.reportFile;
                if (!file.isEmpty())
                    return failed(error, QStringLiteral("%1 is given twice").arg(name));
                if (given->isEmpty())
                    return failed(error, QStringLiteral("%1 needs a file name").arg(name));
                file = *given;
            } else if (name == QLatin1String("--tables")) {
                const QStringList names = given->split(QLatin1Char(','));
                for (const QString &table : names) {
                    if (table.isEmpty())
                        return failed(error, QStringLiteral("--tables '%1' holds an empty name").arg(*given));
                    if (!options.tables.contains(table))
                        options.tables.append(table);
                }
            } else if (name == QLatin1String("--source-codepage")) {
                const std::optional<quint16> codePage = codePageNamed(*given);
                if (!codePage)
                    return failed(error, QStringLiteral("--source-codepage '%1' is no Windows code page (a number such "
                                                        "as 1251, or cp1251, windows-1251)")
                                                 .arg(*given));
                options.sourceCodePage = *codePage;
            } else if (name == QLatin1String("--jobs")) {
                bool number = false;
                const int jobs = given->toInt(&number);
                if (!number || jobs < 1 || jobs > maxJobs)
                    return failed(error, QStringLiteral("--jobs '%1' is not a number from 1 to %2").arg(*given).arg(maxJobs));
                options.jobs = jobs;
            } else if (name == QLatin1String("--timeout")) {
                bool number = false;
                const int seconds = given->toInt(&number);
                if (!number || seconds < 1 || seconds > maxTimeout)
                    return failed(error, QStringLiteral("--timeout '%1' is not a number of seconds from 1 to %2")
                                                 .arg(*given)
                                                 .arg(maxTimeout));
                options.timeout = seconds;
                timeoutGiven = true;
            } else {
                dialect = dialectNamed(*given);
                if (!dialect)
                    return failed(error, QStringLiteral("--dialect '%1' is none of mssql, mysql, postgresql and sqlite")
                                                 .arg(*given));
            }
        } else {
            return failed(error, QStringLiteral("unknown option '%1'").arg(arg));
        }
    }
    if (options.help)
        return options;

    if (sources.isEmpty())
        return failed(error, QStringLiteral("no Access file named"));
    if (sources.size() > 1)
        return failed(error, QStringLiteral("name one Access file only (got '%1')").arg(sources.join(QStringLiteral("', '"))));
    options.source = sources.first();

    if (options.server) {
        if (dialect && *dialect != options.server->kind)
            return failed(error, QStringLiteral("--dialect differs from the kind of --server; the server's kind "
                                                "decides the dialect"));
        options.dialect = options.server->kind;
    } else {
        options.dialect = dialect.value_or(DestinationKind::SqlServer);
        if (!dumpGiven) {
            options.dumpFile = QFileInfo(options.source).completeBaseName() + QStringLiteral(".sql");
            options.dumpFileIsDefault = true;
        }
    }
    if (!options.server && options.verify)
        return failed(error, QStringLiteral("--verify needs --server: only a server's copy can be read back"));
    if (!options.server && !options.rejectsFile.isEmpty())
        return failed(error, QStringLiteral("--rejects needs --server: only a server refuses rows"));
    if (!options.server && timeoutGiven)
        return failed(error, QStringLiteral("--timeout needs --server: only a server is waited for"));
    // No output may take the place of the source or of another output.
    const QList<std::pair<QString, QString>> outputs = {{QStringLiteral("--dump"), options.dumpFile},
                                                       {QStringLiteral("--rejects"), options.rejectsFile},
                                                       {QStringLiteral("--report"), options.reportFile}};
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        const QString &path = outputs[i].second;
        if (path.isEmpty())
            continue;
        // The run itself refuses a dump file that is the source, and says so.
        if (i > 0 && QFileInfo(path).absoluteFilePath() == QFileInfo(options.source).absoluteFilePath())
            return failed(error, QStringLiteral("%1 names the source itself").arg(outputs[i].first));
        for (qsizetype j = i + 1; j < outputs.size(); ++j) {
            if (!outputs[j].second.isEmpty()
                && QFileInfo(path).absoluteFilePath() == QFileInfo(outputs[j].second).absoluteFilePath())
                return failed(error, QStringLiteral("%1 and %2 name the same file").arg(outputs[i].first, outputs[j].first));
        }
    }
    if (error)
        error->clear();
    return options;
}
