#include "converter/RowSessions.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/DbError.h"

#include <thread>

RowSessions::RowSessions() = default;

RowSessions::~RowSessions()
{
    close();
}

int RowSessions::openUpTo(int extra, const QString &connectionText, const QStringList &setupStatements)
{
    while (!m_failed && count() < extra) {
        auto connection = std::make_unique<Connection>();
        try {
            connection->open(connectionText);
            for (const QString &statement : setupStatements)
                connection->execute(statement);
        } catch (const DbError &error) {
            // A refusal costs only speed: the main connection carries the
            // rows alone. A login the server left unanswered is the caller's
            // to weigh.
            if (error.lostConnection())
                m_lost = error.description();
            m_failed = true;
            break;
        }
        const std::lock_guard lock(m_mutex);
        m_connections.push_back(std::move(connection));
    }
    return count();
}

int RowSessions::count() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_connections.size());
}

Connection &RowSessions::at(int i)
{
    const std::lock_guard lock(m_mutex);
    return *m_connections.at(size_t(i));
}

void RowSessions::cancelRunning(Connection *besides)
{
    const std::lock_guard lock(m_mutex);
    std::vector<std::thread> cancels;
    cancels.reserve(m_connections.size());
    for (const std::unique_ptr<Connection> &connection : m_connections)
        cancels.emplace_back([&connection] { connection->cancelRunning(); });
    if (besides)
        besides->cancelRunning();
    for (std::thread &cancel : cancels)
        cancel.join();
}

void RowSessions::close()
{
    std::vector<std::unique_ptr<Connection>> closing;
    {
        const std::lock_guard lock(m_mutex);
        closing.swap(m_connections);
    }
    for (const std::unique_ptr<Connection> &connection : closing) {
        if (connection->state() != Ado::adStateClosed)
            connection->close();
    }
    m_failed = false;
    m_lost.reset();
}
