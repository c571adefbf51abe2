#include "app/Commands.h"

// Placeholder until the command is written.
int runTablesCommand(const QStringList &) { return 2; }
