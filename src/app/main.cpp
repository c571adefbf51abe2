// The tabvault executable: the wizard without arguments, otherwise a command.
#include "app/Commands.h"
#include "app/StandardProviders.h"

#include "ApplicationVersion.h"

#include <QStringList>
#include <cstdio>

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));

    registerStandardProviders();
    if (args.isEmpty())
        return runWizard(argc, argv);
    const QString command = args.takeFirst();
    if (command == QLatin1String("tables"))
        return runTablesCommand(args);
    if (command == QLatin1String("convert"))
        return runConvertCommand(args);
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        std::fputs(qPrintable(mainUsage()), stdout);
        return 0;
    }
    if (command == QLatin1String("--version")) {
        std::printf("tabvault %s\n", applicationVersion);
        return 0;
    }
    std::fprintf(stderr, "tabvault: unknown command '%s'; see tabvault --help\n", qPrintable(command));
    return 2;
}
