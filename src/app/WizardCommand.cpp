// tabvault without a command: the wizard. The program runs while its main
// window is open; closing the window ends it.
#include "app/Commands.h"
#include "app/WizardStart.h"

#include "wizard/Frm_Conversion.h"

#include <QApplication>
#include <QIcon>

int runWizard(int argc, char *argv[], const QString &sourceFile)
{
    QApplication app(argc, argv);
    // Names the menu entry the window belongs to, for desktops that match them.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.tabvault.Tabvault"));
    const std::unique_ptr<Frm_Conversion> window = openWizard(sourceFile);
    QApplication::setWindowIcon(window->windowIcon());
    return app.exec();
}
