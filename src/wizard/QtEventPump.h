// The wizard's EventPump: Qt's processing of pending events, which is how the
// window repaints and how Cancel reaches a run that holds the UI thread.
#pragma once

#include "engine/core/EventPump.h"

class QtEventPump : public EventPump
{
public:
    void processPendingEvents() override;
};
