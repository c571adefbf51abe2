// The extra destination connections a table's rows may be spread over, so
// that the server inserts with several threads at once: a MariaDB
// connection gets one server thread, which caps a load through one of them.
// Each is opened like the main connection, from its connection text, and put
// on the main connection's database. They are opened when a table first has
// rows enough for several batches, kept for the tables after it, and closed
// with the main connection or when it changes database. One that cannot be
// opened is left out: the rows then use fewer connections and lose nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Connection;

class RowSessions
{
public:
    RowSessions();
    ~RowSessions();
    RowSessions(const RowSessions &) = delete;
    RowSessions &operator=(const RowSessions &) = delete;

    // Opens connections until there are extra of them, each with
    // connectionText and then setupStatements run on it (the session's
    // settings and the selection of the database); returns how many
    // are open. After a failure to open one, no further one is tried until
    // close().
    int openUpTo(int extra, const QString &connectionText, const QStringList &setupStatements);
    void close();
    // Why the last session could not be opened when the server did not
    // answer it (a lost connection rather than a refusal), until close().
    const std::optional<QString> &lostWhileOpening() const { return m_lost; }

    int count() const;
    // The connection of extra session i, 0 based.
    Connection &at(int i);
    // Asks every session's server, and that of besides when given, to stop
    // the statement it runs; safe from another thread while the run opens or
    // closes sessions. The requests go out at once, one thread each: a
    // server that does not answer holds each of them up to a second, and a
    // run of several sessions must not wait those seconds one after another.
    void cancelRunning(Connection *besides = nullptr);

private:
    // Guards m_connections against cancelRunning() on another thread; the
    // run's own thread is the only one that changes it.
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_connections;
    bool m_failed = false;
    std::optional<QString> m_lost;
};
