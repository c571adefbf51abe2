#include "app/Commands.h"

// Placeholder until the command is written.
int runConvertCommand(const QStringList &) { return 2; }
