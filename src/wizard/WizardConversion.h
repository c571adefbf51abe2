// The wizard's one converter, with what it needs on whichever thread it
// works: its cancel, which is also its event pump, and the way its failures
// reach the window. Shared by the window and the work it starts, so that a
// login the window gives up still has its converter until it ends.
#pragma once

#include "converter/Converter.h"
#include "wizard/RunCancel.h"
#include "wizard/WindowMessages.h"

struct WizardConversion
{
    // workerPump: what the converter's work also lets happen at its event
    // points, on its thread; none in the program.
    WizardConversion(WizardDialogs &dialogs, std::shared_ptr<WindowMailbox> mailbox, EventPump *workerPump = nullptr)
        : messages(dialogs, std::move(mailbox)), converter(messages, cancel)
    {
        cancel.setConverter(&converter);
        cancel.setAlsoPump(workerPump);
    }
    // A request to the server still going uses the converter: it ends first.
    ~WizardConversion() { cancel.reset(); }
    WizardConversion(const WizardConversion &) = delete;
    WizardConversion &operator=(const WizardConversion &) = delete;

    RunCancel cancel;
    WindowMessages messages;
    Converter converter;
};
