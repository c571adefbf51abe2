// Runs one statement at a time on a SQLite connection in a thread of its
// own, so that the caller prepares its next statement (reads the source,
// writes the literals) while SQLite parses and stores this one: the two
// halves of a load take their time side by side rather than one after the
// other. The connection is the caller's; while a statement is on its way
// the caller leaves it alone, as Provider::startExecute() asks.
#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

struct sqlite3;

class SqliteStatementWorker
{
public:
    SqliteStatementWorker();
    ~SqliteStatementWorker();
    SqliteStatementWorker(const SqliteStatementWorker &) = delete;
    SqliteStatementWorker &operator=(const SqliteStatementWorker &) = delete;

    // Starts statement on connection; the one before must be finished.
    void start(sqlite3 *connection, const QString &statement);
    // Waits for the started statement; SQLite's text when it was refused,
    // nothing when it ran or none was started.
    std::optional<QString> finish();

private:
    void run();
    // One statement, all of it: a text that holds more is refused whole.
    static std::optional<QString> executeOne(sqlite3 *connection, const QString &statement);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    sqlite3 *m_connection = nullptr;
    QString m_statement;
    bool m_pending = false;   // a statement waits for the thread or runs
    bool m_stopping = false;
    std::optional<QString> m_refusal;
    std::thread m_thread;
};
