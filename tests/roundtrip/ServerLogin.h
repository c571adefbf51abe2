// Where the environment of the test run says a server is, by the prefix of
// its variables (<prefix>_HOST, _PORT, _USER and _PASSWORD), and a database
// of the test's own on it. Without a prefix the destination is a SQLite
// file: the database is the file's path, its host as well.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

class Converter;

class ServerLogin
{
public:
    explicit ServerLogin(const char *prefix);

    // Whether the variables are set, and why not where they are not.
    bool isSet(std::string *why) const;

    // Opens database as conv's destination, drops it where an earlier run
    // left it, and creates it anew; messages: what conv's presenter collects,
    // which must stay empty.
    testing::AssertionResult openNewDatabase(Converter &conv, const QStringList &messages, QString &database);
    // Drops the database from the server the converter has open; a file is
    // left to its folder.
    void dropDatabase(Converter &conv, const QString &database) const;

    QString host;
    QString user;
    QString password;
    qint32 port = 0;

private:
    bool m_file;
    QByteArray m_host, m_port, m_user, m_password;
};
