// Where the engine sends the statements it executes: the destination server.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <utility>

class StatementTarget
{
public:
    virtual ~StatementTarget() = default;
    // Runs one statement. Returns the server's text when it refused it.
    virtual std::optional<QString> execute(const QString &sql) = 0;

    // True when the statement whose failure was reported last was carried
    // out all the same, though not as sent (the server changed its values):
    // its rows are on the server and must not be sent again.
    virtual bool failedStatementLanded() const { return false; }
    // True when the statement whose failure was reported last failed because
    // the connection to the server is gone: not a refusal, and nothing sent
    // after it arrives.
    virtual bool connectionLost() const { return false; }
    // True when the statement whose failure was reported last was stopped
    // on the server's side at the caller's request (a cancel).
    virtual bool statementInterrupted() const { return false; }
    // The most bytes the server takes in one statement; 0 when it sets no
    // limit of its own or cannot tell.
    virtual qsizetype maxStatementBytes() { return 0; }

    // True when the destination may be sent the rows of a table in the
    // dialect's multi-row statements instead of one statement per row. A
    // destination whose every executed statement is watched (a test's) keeps
    // the default.
    virtual bool acceptsRowBatches() const { return false; }
    // The first value of the first row of a query, as text; nothing when the
    // query fails or gives no row.
    virtual std::optional<QString> queryValue(const QString &) { return std::nullopt; }
    // The first value of every row of a query, as text; nothing when the
    // query fails.
    virtual std::optional<QStringList> queryColumn(const QString &) { return std::nullopt; }

    // A statement whose outcome is collected later: the destination may work
    // on it while the next one is being written. Nothing else is executed in
    // between. By default it runs at once.
    virtual void start(const QString &sql) { m_started = execute(sql); }
    // The started statement's outcome: the server's text when it refused it.
    virtual std::optional<QString> awaitStarted() { return std::exchange(m_started, std::nullopt); }

    // Sessions a table's row batches may be spread over, this one counted:
    // batches started on different sessions run on the server at the same
    // time. Each session is on the same database; a statement started on
    // one is collected from that one. Asked only when a table has rows
    // enough for several batches, so sessions are opened only then.
    virtual int rowSessions() { return 1; }
    virtual void startOn(int session, const QString &sql)
    {
        Q_ASSERT(session == 0);
        (void)session;
        start(sql);
    }
    virtual std::optional<QString> awaitStartedOn(int session)
    {
        Q_ASSERT(session == 0);
        (void)session;
        return awaitStarted();
    }

    // True when rows may travel in the destination's copy format: startCopy()
    // sends copyStatement and the rows (UTF-8, one line each), and
    // awaitStarted() collects the outcome. A refused copy leaves no row.
    virtual bool acceptsRowCopy() const { return false; }
    virtual void startCopy(const QString &, const QByteArray &)
    {
        m_started = QStringLiteral("The destination takes no rows in a copy format.");
    }

private:
    std::optional<QString> m_started;
};
