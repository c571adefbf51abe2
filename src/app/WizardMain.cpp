// The program that shows the wizard, started by tabvault (never from the
// menu or a terminal directly): tabvault-wizard [FILE], with FILE already an
// absolute path chosen on the source page. The program runs while its main
// window is open; closing the window ends it.
#include "app/StandardProviders.h"
#include "app/WizardStart.h"

#include "wizard/BackgroundWork.h"
#include "wizard/ConversionWizard.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    // As in tabvault itself: a closed stdout or stderr must not end a run.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() > 1 || (!args.isEmpty() && !args.first().startsWith(QLatin1Char('/')))) {
        std::fputs("tabvault-wizard: started by tabvault only; run tabvault [FILE]\n", stderr);
        return 2;
    }
    registerStandardProviders();
    // Names the menu entry the window belongs to, for desktops that match them.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tabvault.Tabvault"));
    const std::unique_ptr<ConversionWizard> window = openWizard(args.value(0));
    QApplication::setWindowIcon(window->windowIcon());
    const int status = app.exec();
    // A login the user left the wizard during may still wait on its server;
    // nothing of it is kept, so the program ends without waiting for it
    // (and without tearing down what its thread still uses).
    if (BackgroundWork::abandonedRunning() > 0) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
