// The statement of a connection that waits on the server now, for a cancel
// from another thread. A statement is published only while one of its calls
// waits, and withdrawn before the caller goes on, so that a cancel never
// reaches a statement that is done or freed. Shared by the provider and the
// row streams it opened, which outlive the call that opened them.
#pragma once

#include <mutex>

class OdbcStatement;

class RunningStatement
{
public:
    // statement waits from now on; no cancel is asked of it yet.
    void publish(OdbcStatement &statement);
    // It waits no longer; true when a cancel was asked while it waited.
    bool withdraw();
    // Cancels the statement that waits, if one does.
    void cancel();

private:
    std::mutex m_mutex;
    OdbcStatement *m_statement = nullptr;
    bool m_cancelAsked = false;
};
