// An ADO-like connection. The provider is chosen when the connection opens, by
// the Provider key of its connection text, and lives until it closes.
#pragma once

#include "connectivity/access/AdoConstants.h"

#include "connectivity/access/DbError.h"

#include <QString>
#include <memory>
#include <mutex>
#include <optional>

class Provider;
class RowStream;
class Recordset;

class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void setConnectionString(const QString &text) { m_connectionString = text; }
    const QString &connectionString() const { return m_connectionString; }
    void setCursorLocation(Ado::CursorLocation location) { m_cursorLocation = location; }
    Ado::CursorLocation cursorLocation() const { return m_cursorLocation; }

    Ado::ObjectState state() const;

    // An empty connectionText uses connectionString(). The user and password
    // arguments exist for the ADO shape; credentials travel in the text.
    // Throws DbError; the connection is then closed.
    void open(const QString &connectionText = QString(), const QString &userId = QString(),
              const QString &password = QString(), int options = -1);
    void close();
    // Runs one statement; any result is released unread. Throws DbError.
    void execute(const QString &commandText, int options = -1);
    // A statement sent ahead: startExecute() returns once it is sent (or, for
    // a provider that cannot send ahead, once it ran); finishExecute() throws
    // DbError when it was refused. Nothing else may run in between.
    void startExecute(const QString &commandText);
    void finishExecute();
    // Why the statement last started could not be sent, until finishExecute()
    // reports it; none when it went.
    const std::optional<DbError> &startRefusal() const { return m_startRefusal; }
    // Rows in the provider's copy format, sent ahead in the same way.
    void startCopy(const QString &copyStatement, const QByteArray &rows);
    // The rows of a query read as they arrive, for results too large to
    // hold. Nothing else may run on the connection until the stream is gone.
    // Throws DbError.
    std::unique_ptr<RowStream> stream(const QString &commandText);
    // Stops the statement running on this connection, from another thread
    // (see Provider::cancelRunning); nothing when the connection is closed.
    void cancelRunning();
    // A schema rowset (adSchemaTables, adSchemaIndexes). Throws DbError.
    std::unique_ptr<Recordset> openSchema(Ado::Schema schema);

    // What the open provider found damaged (Provider::damage); empty when
    // closed or whole.
    QString damage() const;

    // The open provider; throws DbError when the connection is closed.
    Provider &provider();

private:
    QString m_connectionString;
    Ado::CursorLocation m_cursorLocation = Ado::adUseServer;
    std::unique_ptr<Provider> m_provider;
    // Held while m_provider is published or taken away, and while
    // cancelRunning() uses it from another thread, so that a provider is
    // never closed or freed under a cancel.
    mutable std::mutex m_providerMutex;
    std::optional<DbError> m_startRefusal;   // a started statement refused at once
};
