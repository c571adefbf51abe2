// A test double for the wire of SQL Server, not a database: it speaks just
// enough TDS 7.4 on a loopback port for FreeTDS (through unixODBC and Qt's
// ODBC driver, as the SQL Server provider connects) to log in and send SQL
// batches. It keeps nothing, checks no SQL and runs none: every batch is
// recorded as it arrived and answered DONE, or with an error where the test
// says the statement is refused. What "lands" on such a server is for the
// test to work out from the record. Requests that are no SQL
// batch (remote procedure calls, which the driver makes for its catalogue
// functions) are answered with an error, and counted as round trips too.
//
// A test may have it hold a batch unanswered, as a server does whose table
// is locked (it then answers the client's ATTENTION, a cancel, with DONE
// carrying DONE_ATTN, and the batch counts as cancelled) or as a server that
// stopped (it answers nothing at all, not even an ATTENTION), until the
// test releases it. Every login is recorded as it arrived (user, password,
// ODBC flag); a test may have logins refused, or the client dropped right
// after its login, to see what reached the wire through the whole stack.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

class TdsTestServer
{
public:
    struct Login
    {
        QString user;
        QString password;
        // The client asked for an ODBC session, which the server opens with
        // ANSI_NULLS, ANSI_PADDING, ANSI_WARNINGS, CONCAT_NULL_YIELDS_NULL
        // and QUOTED_IDENTIFIER on.
        bool odbc = false;
    };

    // One SQL batch as it arrived, and the error it was answered with.
    struct Statement
    {
        QString text;
        std::optional<QString> refusal;
        // The client cancelled it while it was held: nothing of it landed.
        bool cancelled = false;
    };

    // How a held batch waits.
    enum class Hold {
        Busy,      // answers an ATTENTION at once, which cancels the batch
        Stopped,   // answers nothing, ATTENTION included, until released
    };

    // A column of a result the double sends.
    struct Column
    {
        enum class Kind {
            Int,        // int
            BigInt,     // bigint
            Bit,        // bit
            Float,      // float
            Text,       // nvarchar(4000)
            LongText,   // nvarchar(max), sent in pieces
            Bytes,      // varbinary(max), sent in pieces
        };
        QString name;
        Kind kind;
    };
    // A row of values as QVariant: int, qint64, bool, double, QString,
    // QByteArray; a null QVariant is NULL.
    using Row = QList<QVariant>;

    // The server's text for a statement it refuses, or nothing to accept it;
    // each line of it is an error of its own, as SQL Server follows a
    // refused row's reason with "The statement has been terminated.".
    using Refusal = std::function<std::optional<QString>(const QString &statement)>;

    // Listens on a free loopback port for any number of clients, each served
    // by a thread of its own. keepStatements false counts without keeping,
    // for loads too large to hold.
    explicit TdsTestServer(bool keepStatements = true);
    ~TdsTestServer();
    TdsTestServer(const TdsTestServer &) = delete;
    TdsTestServer &operator=(const TdsTestServer &) = delete;

    int port() const { return m_port; }

    void setRefusal(Refusal refusal);
    // Statements holding this text are refused with error 547, as a check
    // constraint refuses a row.
    void refuseStatementsContaining(const QString &part);
    // From now on, batches holding this text are answered with this result.
    void answerQueriesContaining(const QString &part, QList<Column> columns, QList<Row> rows);
    // From now on every login is refused as SQL Server refuses a wrong
    // password (error 18456, "Login failed for user 'NAME'.") and the
    // connection closed; the login is still recorded.
    void refuseLogins();
    // From now on the connection is closed at once after each login, which
    // is recorded but not answered: a server that drops its client there.
    void hangUpAfterLogins();

    // From now on, batches holding this text are held unanswered (besides
    // those of earlier calls).
    void holdStatementsContaining(const QString &part, Hold hold = Hold::Busy);
    // Ends the holding: batches held now get their answers, later ones go
    // through.
    void release();
    // Waits until a batch is held, or at most timeoutMs.
    bool waitForHeld(int timeoutMs) const;
    // The ATTENTION messages received, whether answered or not.
    qint64 attentions() const;

    // Every SQL batch of every client so far, in the order they arrived.
    QList<Statement> statements() const;
    // Requests after the logins: SQL batches and all other messages.
    qint64 requests() const;
    qint64 batches() const;
    // The batches that carry rows or their transactions: inserts, and the
    // opening, commit and rollback of a transaction.
    qint64 rowBatches() const;
    std::optional<Login> lastLogin() const;
    // The logins received so far, taken or refused.
    int logins() const;
    // Waits until every client has hung up, or at most timeoutMs.
    bool waitForClients(int timeoutMs) const;

private:
    void acceptClients();
    void serve(int client);
    // The answer to one SQL batch, as the tokens of one reply message, and
    // how it is held, if it is.
    struct Answer
    {
        QByteArray reply;
        std::optional<Hold> hold;
        qsizetype kept = -1;   // its place in m_statements, when kept
    };
    Answer answer(const QString &statement);
    // Waits while the batch is held; false when the client hung up or the
    // double stops. reply then holds what the client is to get.
    bool waitWhileHeld(int client, const Answer &held, QByteArray &reply);

    int m_listener = -1;
    int m_port = 0;
    const bool m_keep;
    mutable std::mutex m_mutex;
    Refusal m_refusal;
    bool m_refuseLogins = false;
    bool m_hangUpAfterLogins = false;
    QList<QPair<QString, Hold>> m_holds;
    struct Result
    {
        QString part;
        QList<Column> columns;
        QList<Row> rows;
    };
    QList<Result> m_results;
    qint64 m_releases = 0;
    int m_held = 0;
    qint64 m_attentions = 0;
    bool m_stopping = false;
    QList<Statement> m_statements;
    qint64 m_requests = 0;
    qint64 m_batches = 0;
    qint64 m_rowBatches = 0;
    int m_clientsActive = 0;
    std::optional<Login> m_login;
    int m_logins = 0;
    std::thread m_acceptor;
    std::list<std::thread> m_clients;
};
