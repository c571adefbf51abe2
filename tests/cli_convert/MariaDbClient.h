// The test run's MariaDB server (TABVAULT_TEST_MYSQL_*), reached through the
// mariadb command-line client: a reader independent of tabvault's own
// driver, and the way a user loads a script.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

class MariaDbClient
{
public:
    // Nothing when the variables are unset.
    static std::optional<MariaDbClient> fromEnvironment();
    static QString skipReason();

    QString host;
    QString port;
    QString user;
    QString password;

    // The rows of a query, one per line, columns separated by tabs. Sets
    // error (when given) to the client's message when it fails.
    QStringList query(const QString &sql, QString *error = nullptr) const;
    // Runs a script file against a database, as `mariadb DATABASE < FILE`.
    bool load(const QString &database, const QString &scriptFile, QString *error) const;

    // The address for `tabvault convert --server`, and what gives tabvault
    // the password, out of its command line.
    QString serverArgument(const QString &database) const;
    QProcessEnvironment passwordEnvironment() const;

    static QString identifier(const QString &name);
    // A database name no other test uses.
    static QString uniqueDatabase(const QString &stem);
};
