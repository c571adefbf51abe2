// The converter's failures as the window shows them, whichever thread the
// converter works on: on the window's own thread the box comes at once; from
// a worker it is posted to the window, after whatever the work posted
// before, and the work goes on without waiting for the user to close it.
#pragma once

#include "converter/MessagePresenter.h"

#include <memory>

class WindowMailbox;
class WizardDialogs;

class WindowMessages : public MessagePresenter
{
public:
    WindowMessages(WizardDialogs &dialogs, std::shared_ptr<WindowMailbox> mailbox)
        : m_dialogs(dialogs), m_mailbox(std::move(mailbox))
    {
    }

    void critical(const QString &text) override;

private:
    WizardDialogs &m_dialogs;
    std::shared_ptr<WindowMailbox> m_mailbox;
};
