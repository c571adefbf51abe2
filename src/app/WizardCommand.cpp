// tabvault without a command: the wizard. Its window runs in the program
// built for it, which takes this process over, so that the process a desktop
// or a script started is the one that shows the window and ends with it.
#include "app/Commands.h"
#include "app/WizardProgramLocation.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The folder of this program's own file, whatever name or link started it.
QString programFolder()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

} // namespace

int runWizard(const QString &sourceFile)
{
    const QString folder = programFolder();
    const QString wizard = WizardProgramLocation::find(folder);
    if (wizard.isEmpty()) {
        std::fprintf(stderr, "tabvault: cannot start the wizard: its program is missing (looked for %s)\n",
                     qPrintable(WizardProgramLocation::candidates(folder).join(QStringLiteral(", "))));
        return 2;
    }
    const QByteArray path = QFile::encodeName(wizard);
    const QByteArray file = QFile::encodeName(sourceFile);
    // The wizard's program goes by the name tabvault: Qt derives the
    // application's name from it.
    char name[] = "tabvault";
    char *const argv[] = {name, sourceFile.isEmpty() ? nullptr : const_cast<char *>(file.constData()), nullptr};
    ::execv(path.constData(), argv);
    std::fprintf(stderr, "tabvault: cannot start the wizard %s: %s\n", path.constData(), std::strerror(errno));
    return 2;
}
