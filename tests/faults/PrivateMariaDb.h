// A MariaDB server of a test suite's own, started and stopped with
// scripts/mariadb-test-server.sh in a temporary folder on loopback, for
// tests that change the server's global settings or stop it: the test run's
// shared server must never see either.
#pragma once

#include "MariaDbClient.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class PrivateMariaDb
{
public:
    // Starts a server; nothing, with why set, when it does not start.
    static std::unique_ptr<PrivateMariaDb> start(QString *why);
    ~PrivateMariaDb();

    const MariaDbClient &client() const { return m_client; }
    // The server's process, to stop it under a running conversion.
    qint64 pid() const;
    // Runs a statement as the test's administrator; fails the test when it fails.
    void run(const QString &sql) const;
    // The same as the server's own administrator, through its socket: for
    // what the test login may not do itself (granting rights).
    void runAsAdministrator(const QString &sql) const;
    QString value(const QString &sql) const;

private:
    PrivateMariaDb() = default;
    QTemporaryDir m_folder;
    QString m_serverFolder;
    MariaDbClient m_client;
    QString m_socket;
};
