// tabvault tables FILE: opens an Access file as the source page does and
// prints the table entries that the table selection page would list, one
// "name:count" per line. The password never comes from an argument, which
// every user of the machine can read in the process list.
#include "app/Commands.h"

#include "app/PasswordInput.h"
#include "converter/Converter.h"
#include "converter/MessagePresenter.h"
#include "engine/core/EventPump.h"
#include "run/LogText.h"

#include <cstdio>

namespace {

const char passwordVariable[] = "TABVAULT_SOURCE_PASSWORD";

QString tablesUsage()
{
    return QStringLiteral(
            "Usage: tabvault tables [--ask-password] FILE\n"
            "\n"
            "Opens the Access database FILE (.mdb or .accdb, an encrypted .accdb with its\n"
            "password) and prints its user tables in catalogue order, one per line, as\n"
            "NAME:ROWS.\n"
            "\n"
            "  --ask-password  ask for the database password on the terminal, without echo\n"
            "  -h, --help      this text\n"
            "\n"
            "The database password is read from the environment variable\n"
            "TABVAULT_SOURCE_PASSWORD, or, with --ask-password, asked for on the terminal\n"
            "without echo. It is never taken from an argument.\n"
            "\n"
            "Exit status: 0 when the file was opened and listed, 1 when it is damaged (what\n"
            "its catalogue still lists is listed, the damage printed on stderr), 2 when it\n"
            "could not be opened (the reason is printed on stderr).\n");
}

// The converter's message box, on the command line: the text on stderr.
class StderrMessages : public MessagePresenter
{
public:
    void critical(const QString &text) override
    {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    }
};

// Nothing to repaint on the command line.
class NoEvents : public EventPump
{
public:
    void processPendingEvents() override {}
};

int usageError(const QString &text)
{
    std::fprintf(stderr, "tabvault tables: %s\n%s", text.toUtf8().constData(), tablesUsage().toUtf8().constData());
    return 2;
}

} // namespace

int runTablesCommand(const QStringList &args)
{
    bool askPassword = false;
    QStringList files;
    bool optionsEnded = false;
    for (const QString &arg : args) {
        if (!optionsEnded && (arg == QLatin1String("--help") || arg == QLatin1String("-h"))) {
            std::fputs(tablesUsage().toUtf8().constData(), stdout);
            return 0;
        }
        if (!optionsEnded && arg == QLatin1String("--ask-password"))
            askPassword = true;
        else if (!optionsEnded && arg == QLatin1String("--"))
            optionsEnded = true;
        else if (!optionsEnded && arg.startsWith(QLatin1Char('-')) && arg.size() > 1)
            return usageError(QStringLiteral("unknown option '%1'").arg(arg));
        else
            files.append(arg);
    }
    if (files.size() != 1)
        return usageError(files.isEmpty() ? QStringLiteral("no Access file named")
                                          : QStringLiteral("name one Access file only"));

    QString password = PasswordInput::fromEnvironment(passwordVariable);
    if (askPassword) {
        const std::optional<QString> asked = PasswordInput::ask(QStringLiteral("Database password: "));
        if (!asked) {
            std::fputs("tabvault tables: --ask-password needs a terminal to ask on\n", stderr);
            return 2;
        }
        password = *asked;
    }

    StderrMessages messages;
    NoEvents events;
    Converter converter(messages, events);
    if (!converter.OpenSourceDB(files.first(), password))
        return 2;
    QStringList entries;
    const qint32 count = converter.GetSourceTables(entries);
    for (qint32 i = 1; i <= count && i < entries.size(); ++i)
        std::printf("%s\n", LogText::shown(entries[i]).toUtf8().constData());
    std::fflush(stdout);
    // A damaged file lists what its catalogue still holds, and says so in
    // one line: the damage found when it opened, else the tables whose rows
    // it could not count (listed with 0).
    QString damage = converter.SourceDamage();
    if (damage.isEmpty())
        damage = converter.countFailures().join(QLatin1Char(' '));
    if (damage.isEmpty())
        return 0;
    messages.critical(damage);
    return 1;
}
