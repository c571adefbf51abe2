// The MariaDB server of the test run, as scripts/mariadb-test-server.sh
// describes it in TABVAULT_TEST_MYSQL_*, and an administrator's connection to
// it for preparing and checking what the converter did, apart from the
// converter's own connection.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

class TestMariaDb
{
public:
    // Empty when the variables are unset.
    static std::optional<TestMariaDb> fromEnvironment();
    static QString skipReason();

    QString host;
    int port = 0;
    QString user;
    QString password;

    // Opens the administrator's connection on first use; fails the test
    // (and returns an invalid database) when it cannot.
    QSqlDatabase admin() const;
    // Runs a statement of the test's own on the admin connection; returns
    // the server's error text, empty on success.
    QString run(const QString &sql) const;
    // The first column of a query's rows.
    QStringList column(const QString &sql) const;

    // A name no other test process uses, from a readable stem.
    static QString uniqueName(const QString &stem);
    // A MariaDB text literal of the tests' own making.
    static QString literal(const QString &text);
    static QString identifier(const QString &name);
};
