#include "ServerVariables.h"

ServerVariables::ServerVariables(const char *scheme)
    : scheme(QLatin1String(scheme)),
      prefix(this->scheme == QLatin1String("postgresql") ? QStringLiteral("TABVAULT_TEST_PG_")
                                                         : QStringLiteral("TABVAULT_TEST_MYSQL_"))
{
    host = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("HOST")));
    port = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("PORT")));
    user = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("USER")));
    password = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("PASSWORD")));
}

std::string ServerVariables::missing() const
{
    return prefix.toStdString() + "HOST is not set: run scripts/test.sh";
}

QString ServerVariables::serverArgument(const QString &database) const
{
    return QStringLiteral("%1://%2@%3:%4/%5").arg(scheme, user, host, port, database);
}

QProcessEnvironment ServerVariables::passwordEnvironment() const
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TABVAULT_SERVER_PASSWORD"), password);
    return environment;
}
