// The statement of a connection that waits on the server now, for a cancel
// from another thread. A statement is published only while one of its calls
// waits, and withdrawn before the caller goes on, so that a cancel never
// reaches a statement that is done or freed. Shared by the provider and the
// row streams it opened, which outlive the call that opened them. A call
// publishes its statement through a Publication, whose end withdraws it
// whatever way the call leaves, an exception's too.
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

    // The statement published for as long as this lives.
    class Publication
    {
    public:
        Publication(RunningStatement &running, OdbcStatement &statement) : m_running(running)
        {
            m_running.publish(statement);
        }
        ~Publication()
        {
            if (!m_withdrawn)
                m_running.withdraw();
        }
        Publication(const Publication &) = delete;
        Publication &operator=(const Publication &) = delete;
        // Withdraws it now; true when a cancel was asked while it waited.
        bool withdraw()
        {
            m_withdrawn = true;
            return m_running.withdraw();
        }

    private:
        RunningStatement &m_running;
        bool m_withdrawn = false;
    };

private:
    std::mutex m_mutex;
    OdbcStatement *m_statement = nullptr;
    bool m_cancelAsked = false;
};
