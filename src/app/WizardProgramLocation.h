// Where the program that shows the wizard lies. The window's libraries (Qt
// Gui and Widgets) are linked into that program alone, so that the commands
// of the command line start without loading them; tabvault hands its process
// over to it when the wizard is asked for.
#pragma once

#include <QString>

class WizardProgramLocation
{
public:
    // The wizard's program as seen from the folder of the tabvault program:
    // beside it (the build tree), or where the installation puts it relative
    // to it. Empty when it is in neither place.
    static QString find(const QString &programFolder);
    // Every place find() looks, in its order, for a message that names them.
    static QStringList candidates(const QString &programFolder);
};
