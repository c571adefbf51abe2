#include "converter/RowSessions.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/DbError.h"

RowSessions::RowSessions() = default;

RowSessions::~RowSessions()
{
    close();
}

int RowSessions::openUpTo(int extra, const QString &connectionText, const QString &selectStatement)
{
    while (!m_failed && count() < extra) {
        auto connection = std::make_unique<Connection>();
        try {
            connection->open(connectionText);
            connection->execute(selectStatement);
        } catch (const DbError &) {
            // Only speed is lost: the main connection carries the rows alone.
            m_failed = true;
            break;
        }
        m_connections.push_back(std::move(connection));
    }
    return count();
}

void RowSessions::close()
{
    for (const std::unique_ptr<Connection> &connection : m_connections) {
        if (connection->state() != Ado::adStateClosed)
            connection->close();
    }
    m_connections.clear();
    m_failed = false;
}
