// The converter's event pump on the command line: there are no windows to
// repaint, so processing pending events means noticing Ctrl-C and setting the
// converter's EndProgress, as a confirmed Cancel does in the wizard.
//
// Until the run has taken the cancel so, a statement that waits on the
// server is stopped at the request of the Ctrl-C watcher, another thread
// (cancelRunning). What the run sends once it has taken it finishes the table
// in progress (the rows kept for their batch, the commit, the key and
// indexes) and is not stopped; a second Ctrl-C ends the program instead.
#pragma once

#include "engine/core/EventPump.h"

#include <mutex>

class Converter;

class InterruptPump : public EventPump
{
public:
    void setConverter(Converter *converter) { m_converter = converter; }
    void processPendingEvents() override;
    // From the watcher's thread: asks the server to stop the run's
    // statements, unless the run has taken the cancel already.
    void cancelRunning();

private:
    Converter *m_converter = nullptr;
    // Guards m_taken, so that no request of the watcher's can reach a
    // statement sent after the run took the cancel.
    std::mutex m_mutex;
    bool m_taken = false;
};
