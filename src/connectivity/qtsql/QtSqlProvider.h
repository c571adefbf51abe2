// The common part of the destination providers that speak to their server
// through a Qt SQL driver. Each provider object owns one QSqlDatabase under a
// connection name of its own, removed again when the provider closes, so any
// number of converters can hold destinations side by side. Errors become
// DbError with the driver's own text and never with the password in it.
//
// A subclass names its driver and fills in the still-closed connection from
// the connection text; it may add session settings after the open.
#pragma once

#include "connectivity/access/DbError.h"
#include "connectivity/access/Provider.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

class QSqlError;

class QtSqlProvider : public Provider
{
public:
    ~QtSqlProvider() override;
    QtSqlProvider(const QtSqlProvider &) = delete;
    QtSqlProvider &operator=(const QtSqlProvider &) = delete;

    void open(const ConnectionText &text) final;
    void close() final;
    bool isOpen() const final;
    void execute(const QString &commandText) override;
    std::unique_ptr<RowCursor> query(const QString &commandText) override;
    // A forward-only query read row by row; decimals come as the server's
    // text, not as doubles, so that none loses a digit.
    std::unique_ptr<RowStream> stream(const QString &commandText) override;
    // The catalogues are read from the source only; a destination has none.
    std::unique_ptr<RowCursor> schema(Ado::Schema schema) override;

protected:
    // driverName: the Qt SQL driver ("QMYSQL", "QODBC"); package: the Debian
    // package that installs it, for the message when it is missing.
    QtSqlProvider(const QString &driverName, const QString &package);

    // Sets server, credentials and options on the closed connection. Throws
    // DbError for a connection text that cannot name a server.
    virtual void configure(QSqlDatabase &database, const ConnectionText &text) = 0;
    // Runs once the connection is open, for session settings; throws DbError
    // and the connection is then closed again.
    virtual void afterOpen(QSqlDatabase &) {}
    // Runs once the connection is closed, for what the provider holds beside
    // it. A subclass that needs it closes the connection in its destructor.
    virtual void afterClose() {}

    // The seconds the connection text lets the server leave a statement
    // unanswered (ProviderRegistry::serverTimeoutKey), 60 when it says none.
    static int serverTimeout(const ConnectionText &text);

    // The password of a connection string the driver is handed: its texts
    // may then quote that string, and each has the password's value masked.
    // A provider that gives its driver the password apart, so that no text
    // can hold it, sets none, and its texts stay as the server wrote them.
    void setSecret(const QString &secret) { m_secret = secret; }

    // The driver's error as the provider's error: the server's own text where
    // there is one, else the driver's, with the password masked.
    DbError errorOf(const QSqlError &error) const;
    // errorOf() for an object that may outlive this one (a cursor's).
    std::function<DbError(const QSqlError &)> errorDescriber() const;
    // Masks the secret in a text about to leave the provider.
    QString withoutSecret(QString text) const;

    QSqlDatabase &database() { return m_database; }

private:
    static DbError describe(const QSqlError &error, const QString &driverName, const std::optional<QString> &secret);
    // Whether a driver's native error code says the connection is gone.
    static bool isConnectionLoss(const QString &nativeCode);
    static QString masked(QString text, const std::optional<QString> &secret);
    void requireOpen() const;
    void release();

    QString m_driverName;
    QString m_package;
    QString m_connectionName;
    std::optional<QString> m_secret;
    QSqlDatabase m_database;
};
