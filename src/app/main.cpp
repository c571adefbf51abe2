// The tabvault executable: the wizard without arguments or with an Access
// file, otherwise a command.
#include "app/Commands.h"
#include "app/MainArguments.h"
#include "app/StandardProviders.h"

#include "ApplicationVersion.h"

#include <QStringList>
#include <csignal>
#include <cstdio>

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));

    // A reader that closes its end of stdout or stderr (`| head`) must not
    // end a conversion half way: a failed write is seen and reported instead.
    std::signal(SIGPIPE, SIG_IGN);
    registerStandardProviders();
    const MainArguments arguments = MainArguments::parse(args);
    switch (arguments.action) {
    case MainArguments::Action::Wizard:
        return runWizard(arguments.sourceFile);
    case MainArguments::Action::Tables:
        return runTablesCommand(arguments.commandArguments);
    case MainArguments::Action::Convert:
        return runConvertCommand(arguments.commandArguments);
    case MainArguments::Action::Help:
        std::fputs(qPrintable(mainUsage()), stdout);
        return 0;
    case MainArguments::Action::Version:
        std::printf("tabvault %s\n", applicationVersion);
        return 0;
    case MainArguments::Action::Refused:
        break;
    }
    std::fprintf(stderr, "tabvault: %s\n", qPrintable(arguments.error));
    return 2;
}
