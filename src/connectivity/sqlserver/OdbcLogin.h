// One login to the server through ODBC handles of our own, made before Qt's
// driver opens its connection. When a login fails, Qt's driver passes on
// only some of the driver's diagnostic records (with unixODBC every other
// one), and the one it drops is the server's reason ("Login failed for user
// 'sa'."). Our own handles, opened as ODBC 3, give every record.
//
// A refused login is made once only, here: Qt's driver never tries it again,
// since an account lock-out policy counts every failure. A login that
// succeeds is ended at once and Qt's driver logs in anew.
#pragma once

#include <QString>
#include <optional>

class OdbcLogin
{
public:
    // Logs in with connectionString and out again. Nothing when the server
    // took the login, else the driver's and the server's records, in order,
    // each once, one a line, as the driver wrote them: the caller masks
    // what the driver may have quoted of connectionString.
    static std::optional<QString> attempt(const QString &connectionString, int loginTimeoutSeconds);
};
