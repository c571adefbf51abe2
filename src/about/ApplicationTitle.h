// The application title: the caption of the main window, of every message box
// and, after "About ", of the About dialog.
#pragma once

#include <QString>

inline QString applicationTitle()
{
    return QStringLiteral("Tabvault");
}
