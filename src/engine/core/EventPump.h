// Lets pending window events be processed from inside a long operation. The
// wizard gives Qt's event processing; the command line and tests their own.
#pragma once

class EventPump
{
public:
    virtual ~EventPump() = default;
    virtual void processPendingEvents() = 0;
};
