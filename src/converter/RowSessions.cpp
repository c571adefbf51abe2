#include "converter/RowSessions.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/DbError.h"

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
