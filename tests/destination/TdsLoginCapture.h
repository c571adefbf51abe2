// A listener that plays SQL Server just far enough to read the login a TDS
// client sends: it answers the pre-login without encryption, reads the LOGIN7
// message, takes the user name and password out of it, and hangs up. It shows
// what actually reaches a server through the whole ODBC stack.
#pragma once

#include <QString>
#include <optional>
#include <thread>

class TdsLoginCapture
{
public:
    struct Login
    {
        QString user;
        QString password;
    };

    TdsLoginCapture();    // listens on a free loopback port, for one client
    ~TdsLoginCapture();

    int port() const { return m_port; }
    // Waits for the client's login; empty when none arrived.
    std::optional<Login> login();

private:
    void serve();

    int m_listener = -1;
    int m_port = 0;
    std::optional<Login> m_login;
    std::thread m_thread;
};
