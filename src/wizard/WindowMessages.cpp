#include "wizard/WindowMessages.h"

#include "wizard/WindowMailbox.h"
#include "wizard/WizardDialogs.h"

void WindowMessages::critical(const QString &text)
{
    if (m_mailbox->onReceiverThread()) {
        m_dialogs.critical(text);
        return;
    }
    // Posted only while the window is there, so the dialogs are too.
    m_mailbox->post([&dialogs = m_dialogs, text] { dialogs.critical(text); });
}
