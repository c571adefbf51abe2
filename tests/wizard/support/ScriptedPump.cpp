/*
 * Counts the call, then runs Qt's events before the hook.
 */
#include "support/ScriptedPump.h"

#include <QCoreApplication>

void ScriptedPump::processPendingEvents()
{
    ++calls;
    QCoreApplication::processEvents();
    if (hook)
        hook();
}
