#include "connectivity/sqlserver/RunningStatement.h"

#include "connectivity/sqlserver/OdbcStatement.h"

void RunningStatement::publish(OdbcStatement &statement)
{
    const std::lock_guard lock(m_mutex);
    m_statement = &statement;
    m_cancelAsked = false;
}

bool RunningStatement::withdraw()
{
    const std::lock_guard lock(m_mutex);
    m_statement = nullptr;
    return m_cancelAsked;
}

void RunningStatement::cancel()
{
    const std::lock_guard lock(m_mutex);
    if (!m_statement)
        return;
    m_cancelAsked = true;
    m_statement->cancel();
}
