// The server named by a destination's "Data Source": a host and an optional
// port, written "host,port" as SQL Server's client tools write it. Both
// destination providers read their server from it, so "this machine" and a
// bad port mean the same thing for both.
#pragma once

#include <QString>
#include <optional>

class ServerAddress
{
public:
    // Splits at the last comma, so a host that holds commas of its own keeps
    // them. Throws DbError for an empty host or a port that is not a number
    // from 1 to 65535; an empty port part means the server's default port.
    static ServerAddress parse(const QString &dataSource);

    const QString &host() const { return m_host; }
    std::optional<int> port() const { return m_port; }

    // The host to connect to over TCP: "local", "(local)" and "." name this
    // machine and become the loopback address; any other host stands as given.
    QString tcpHost() const;

private:
    QString m_host;
    std::optional<int> m_port;
};
