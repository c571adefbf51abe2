#include "connectivity/sqlite/SqliteStatementWorker.h"

#include <sqlite3.h>

SqliteStatementWorker::SqliteStatementWorker() : m_thread([this] { run(); }) {}

SqliteStatementWorker::~SqliteStatementWorker()
{
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_pending; });
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void SqliteStatementWorker::start(sqlite3 *connection, const QString &statement)
{
    {
        std::lock_guard lock(m_mutex);
        Q_ASSERT(!m_pending);
        m_connection = connection;
        m_statement = statement;
        m_refusal.reset();
        m_pending = true;
    }
    m_changed.notify_all();
}

std::optional<QString> SqliteStatementWorker::finish()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_pending; });
    return std::exchange(m_refusal, std::nullopt);
}

void SqliteStatementWorker::run()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_pending || m_stopping; });
        if (m_stopping && !m_pending)
            return;
        sqlite3 *connection = m_connection;
        const QString statement = std::exchange(m_statement, QString());
        lock.unlock();
        std::optional<QString> refusal = executeOne(connection, statement);
        lock.lock();
        m_refusal = std::move(refusal);
        m_pending = false;
        m_changed.notify_all();
    }
}

std::optional<QString> SqliteStatementWorker::executeOne(sqlite3 *connection, const QString &statement)
{
    const QByteArray text = statement.toUtf8();
    sqlite3_stmt *prepared = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(connection, text.constData(), int(text.size()), &prepared, &tail) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(connection));
    const QByteArray rest = QByteArray(tail, text.constData() + text.size() - tail).trimmed();
    if (!prepared || (!rest.isEmpty() && rest != ";")) {
        sqlite3_finalize(prepared);
        return QStringLiteral("One statement at a time: the text holds more than one.");
    }
    int status = SQLITE_ROW;
    while (status == SQLITE_ROW)
        status = sqlite3_step(prepared);
    std::optional<QString> refusal;
    if (status != SQLITE_DONE)
        refusal = QString::fromUtf8(sqlite3_errmsg(connection));
    sqlite3_finalize(prepared);
    return refusal;
}
