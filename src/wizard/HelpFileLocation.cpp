#include "wizard/HelpFileLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString helpFileName = QStringLiteral("varnok.html");

} // namespace

QString HelpFileLocation::find(const QString &programFolder)
{
    const QDir folder(programFolder);
    const QString beside = folder.filePath(helpFileName);
    // The data folder as the installation lays it out relative to the
    // program, so that a relocated prefix (a package unpacked elsewhere)
    // still finds it.
    const QStringList candidates{
            beside,
            QDir::cleanPath(folder.filePath(QStringLiteral(TABVAULT_DATA_FROM_PROGRAM "/") + helpFileName)),
            QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("tabvault/") + helpFileName),
    };
    for (const QString &candidate : candidates)
        if (!candidate.isEmpty() && QFileInfo(candidate).isFile())
            return candidate;
    return beside;
}
