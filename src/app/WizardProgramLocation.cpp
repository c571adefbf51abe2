#include "app/WizardProgramLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

const QString wizardProgramName = QStringLiteral("tabvault-wizard");

} // namespace

QStringList WizardProgramLocation::candidates(const QString &programFolder)
{
    const QDir folder(programFolder);
    // Relative to the program, so that a relocated prefix (a package unpacked
    // elsewhere) still finds it.
    return {folder.filePath(wizardProgramName),
            QDir::cleanPath(folder.filePath(QStringLiteral(TABVAULT_WIZARD_FROM_PROGRAM "/") + wizardProgramName))};
}

QString WizardProgramLocation::find(const QString &programFolder)
{
    for (const QString &candidate : candidates(programFolder)) {
        const QFileInfo file(candidate);
        if (file.isFile() && file.isExecutable())
            return candidate;
    }
    return QString();
}
