// tabvault without arguments: the wizard. The program runs while its main
// window is open; closing the window ends it.
#include "app/Commands.h"

#include "about/ApplicationTitle.h"
#include "wizard/Frm_Conversion.h"

#include <QApplication>
#include <QIcon>

int runWizard(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Frm_Conversion window;
    QApplication::setWindowIcon(window.windowIcon());
    window.show();
    return app.exec();
}
