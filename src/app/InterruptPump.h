// The converter's event pump on the command line: there are no windows to
// repaint, so processing pending events means noticing Ctrl-C and setting the
// converter's EndProgress, as a confirmed Cancel does in the wizard.
#pragma once

#include "engine/EventPump.h"

class Cls_Convertion;

class InterruptPump : public EventPump
{
public:
    void setConverter(Cls_Convertion *converter) { m_converter = converter; }
    void processPendingEvents() override;

private:
    Cls_Convertion *m_converter = nullptr;
};
