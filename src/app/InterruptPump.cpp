#include "app/InterruptPump.h"

#include "app/InterruptFlag.h"
#include "converter/Cls_Convertion.h"

void InterruptPump::processPendingEvents()
{
    if (m_converter && InterruptFlag::raised())
        m_converter->EndProgress = VbTrue;
}
