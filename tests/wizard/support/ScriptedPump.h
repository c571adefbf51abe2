// The window's event processing with a hook: Qt's processing, then whatever
// the test wants to do at that moment, which is how a test acts from inside a
// run that holds the thread, as a user's click would.
#pragma once

#include "engine/core/EventPump.h"

#include <functional>

class ScriptedPump : public EventPump
{
public:
    void processPendingEvents() override;

    int calls = 0;
    std::function<void()> hook;
};
