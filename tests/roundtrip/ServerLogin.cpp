/*
 * Reads a server's login from environment variables on construction, then gives a Converter a
 * fresh database by opening, dropping and creating it, in that order. One flag, set when the
 * prefix is null, switches this to file handling: no variable is required and no drop is sent.
 * Failures come back as assertion results that carry the collected messages.
 */
#include "ServerLogin.h"
#include "ReadBack.h"

#include "converter/Converter.h"

ServerLogin::ServerLogin(const char *prefix)
    : m_file(prefix == nullptr),
      m_host(QByteArray(prefix) + "_HOST"),
      m_port(QByteArray(prefix) + "_PORT"),
      m_user(QByteArray(prefix) + "_USER"),
      m_password(QByteArray(prefix) + "_PASSWORD")
{
    host = qEnvironmentVariable(m_host.constData());
    user = qEnvironmentVariable(m_user.constData());
    password = qEnvironmentVariable(m_password.constData());
    // toInt gives 0 for a port that is unset or not a number.
    port = qEnvironmentVariable(m_port.constData()).toInt();
}

bool ServerLogin::isSet(std::string *why) const
{
    const char *const variables[] = {m_host.constData(), m_port.constData(), m_user.constData(),
                                     m_password.constData(), nullptr};
    return m_file || ReadBack::environmentIsSet(variables, why);
}

testing::AssertionResult ServerLogin::openNewDatabase(Converter &conv, const QStringList &messages,
                                                      QString &database)
{
    QString hostName = m_file ? database : host;
    if (!isTrue(conv.OpenDestinationDB(hostName, user, password, port, database)))
        return testing::AssertionFailure() << "cannot open " << database.toStdString() << ": "
                                           << messages.join(QLatin1Char('\n')).toStdString();
    dropDatabase(conv, database);
    conv.createDB(database);
    // messages refers to the caller's list, so reading it this late also catches complaints from
    // the drop and the create.
    if (!messages.isEmpty())
        return testing::AssertionFailure() << messages.join(QLatin1Char('\n')).toStdString();
    return testing::AssertionSuccess();
}

void ServerLogin::dropDatabase(Converter &conv, const QString &database) const
{
    if (m_file)
        return;
    QString drop = QStringLiteral("DROP DATABASE IF EXISTS ") + database;
    conv.ExecuteSQL(drop);
}
