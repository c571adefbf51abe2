/*
 * Handlers of pending events run inside this call, before it returns.
 */
#include "wizard/QtEventPump.h"

#include <QCoreApplication>

void QtEventPump::processPendingEvents()
{
    QCoreApplication::processEvents();
}
