// The provider "MySQL": MySQL and MariaDB servers through Qt's MySQL driver.
// It reads "Data Source" (host,port; the port 3306 when none is given),
// "User ID" and "Password" from the connection text, connects over TCP
// without naming a database, and speaks utf8mb4 so that every character of
// the source arrives as it was.
//
// Each execute() is one statement: statements are sent one at a time and
// the session does not accept several in one text, so a statement's outcome
// is the server's answer to that statement alone. The connection keeps its
// session (current database, character set) for its whole life: it is never
// reconnected behind the caller's back. A caller that wants several rows per
// statement or a transaction around a table's rows builds them on these
// same two guarantees.
#pragma once

#include "connectivity/qtsql/QtSqlProvider.h"

#include <atomic>
#include <chrono>

struct st_mysql;

class MySqlProvider : public QtSqlProvider
{
public:
    MySqlProvider();
    ~MySqlProvider() override;

    bool acceptsRowBatches() const override { return true; }
    // A statement the server ran with warnings or notes that tell of a
    // value cut, rounded or left out is a failure like a refusal: its rows
    // did not arrive as they were. Notes of a table that did not exist to
    // drop and the like are no such loss.
    void execute(const QString &commandText) override;
    // Through the client library's own send and read, which Qt's driver
    // does not offer: the server runs one statement while the next is built.
    void startExecute(const QString &commandText) override;
    void finishExecute() override;
    // KILL QUERY for this session's server thread, from a login of its own.
    // A server that does not answer that login and its KILL within about a
    // second gets no more time: the session is given up (its socket shut
    // down), so that its waiting read returns at once as a lost connection
    // and nothing more is sent on it.
    void cancelRunning() override;
    bool startsAhead() const override { return true; }
    // Through the client library's unbuffered read, since Qt's driver keeps
    // a whole result on the client: binary columns as bytes, everything
    // else as the server's text of the value.
    std::unique_ptr<RowStream> stream(const QString &commandText) override;

protected:
    void configure(QSqlDatabase &database, const ConnectionText &text) override;
    void afterOpen(QSqlDatabase &database) override;

private:
    // The client library's handle of the open connection; throws DbError when
    // closed, and as a lost connection once cancelRunning() gave it up.
    st_mysql *handle();
    // The same without the given-up check, for what follows an answer read.
    st_mysql *openHandle();
    // The client library's last error, as a refusal or a lost connection.
    DbError clientError(st_mysql *mysql) const;
    // Throws DbError with the server's first warning of the last statement.
    void throwOnWarnings();
    // Whether the socket has an answer before the deadline.
    static bool answersBefore(int socket, std::chrono::steady_clock::time_point deadline);
    bool m_started = false;
    std::chrono::steady_clock::time_point m_startedAt;
    int m_timeout = 0;
    // What cancelRunning() needs, fixed once the connection is open.
    QByteArray m_host;
    unsigned int m_port = 0;
    QByteArray m_user;
    QByteArray m_password;
    unsigned long m_threadId = 0;
    int m_socket = -1;
    // Set by cancelRunning() on another thread when it gave the session up.
    std::atomic<bool> m_givenUp{false};
};
