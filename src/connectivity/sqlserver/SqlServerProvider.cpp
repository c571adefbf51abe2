#include "connectivity/sqlserver/SqlServerProvider.h"

#include "connectivity/qtsql/ServerAddress.h"
#include "connectivity/sqlserver/SqlServerOdbcDriver.h"

SqlServerProvider::SqlServerProvider()
    : QtSqlProvider(QStringLiteral("QODBC"), QStringLiteral("libqt6sql6-odbc"))
{
}

SqlServerProvider::~SqlServerProvider() = default;

QString SqlServerProvider::odbcConnectionString(const ConnectionText &text)
{
    const ServerAddress address = ServerAddress::parse(text.value(QStringLiteral("Data Source")));
    return SqlServerOdbcDriver::find().connectionString(address.tcpHost(), address.port(),
                                                        text.value(QStringLiteral("User ID")),
                                                        text.value(QStringLiteral("Password")));
}

void SqlServerProvider::configure(QSqlDatabase &database, const ConnectionText &text)
{
    setSecret(text.value(QStringLiteral("Password")));
    // The credentials travel inside the connection string, quoted there:
    // Qt's driver would append a user name and password given to it apart
    // without any quoting.
    database.setDatabaseName(odbcConnectionString(text));
    // A server that takes the connection and then says nothing must not hold
    // the window for ever.
    // As on MySQL: a server silent for a minute is taken as gone.
    database.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=30;SQL_ATTR_CONNECTION_TIMEOUT=60"));
}
