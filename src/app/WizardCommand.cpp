#include "app/Commands.h"

#include <cstdio>

// Placeholder until the wizard is written.
int runWizard(int, char *[])
{
    std::fputs("tabvault: the wizard is not built yet\n", stderr);
    return 2;
}
