// What the arguments of tabvault ask for before any command reads its own:
// the wizard (with an Access file chosen when one is named, as a file
// manager's "Open with" passes it), a command, the usage or the version.
#pragma once

#include <QString>
#include <QStringList>

struct MainArguments
{
    enum class Action { Wizard, Tables, Convert, Help, Version, Refused };

    Action action = Action::Wizard;
    QString sourceFile;             // Wizard: the file to open it with; empty for none
    QStringList commandArguments;   // Tables, Convert: what follows the command's name
    QString error;                  // Refused: one line that says why

    static MainArguments parse(const QStringList &args);
};
