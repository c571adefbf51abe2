// Where the wizard finds its help file, varnok.html: beside the program in
// the build tree, and in the program's data folder once installed
// (PREFIX/share/tabvault beside PREFIX/bin, or any folder of the system's
// data path).
#pragma once

#include <QString>

namespace HelpFileLocation {

// The first of those places that holds the file; when none does, the one
// beside the program, so that a missing file is the same as before.
QString find(const QString &programFolder);

} // namespace HelpFileLocation
