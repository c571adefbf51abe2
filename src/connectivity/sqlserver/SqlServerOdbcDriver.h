// Which ODBC driver reaches SQL Server on this machine, and how it takes its
// connection keys. Microsoft's "ODBC Driver 18 for SQL Server" or "... 17 ..."
// is used when unixODBC has it registered, else FreeTDS: registered under any
// name whose library is libtdsodbc, or found as the library file Debian's
// tdsodbc package installs.
#pragma once

#include "connectivity/sqlserver/OdbcConnectionString.h"

#include <QString>
#include <QStringList>
#include <optional>

class SqlServerOdbcDriver
{
public:
    // What unixODBC has registered: each driver's name and its attributes
    // ("Driver=libtdsodbc.so", ...).
    struct Registered
    {
        QString name;
        QStringList attributes;
    };

    // The driver to use; throws DbError when there is none.
    static SqlServerOdbcDriver find();
    // The choice among the drivers given, with libraryFile as the fallback
    // FreeTDS library (used when it exists); empty when nothing fits.
    static std::optional<SqlServerOdbcDriver> choose(const QList<Registered> &registered,
                                                     const QString &libraryFile);
    static QList<Registered> registeredDrivers();

    bool isFreeTds() const { return m_freeTds; }
    // The value of the DRIVER key: a registered name or a library path.
    const QString &driver() const { return m_driver; }

    // The DSN-less connection string for a server, port and login; throws
    // DbError for a value the driver cannot be given safely. timeoutSeconds,
    // when not 0, limits the wait for the answer to each statement where the
    // driver takes a limit for the whole connection (FreeTDS).
    QString connectionString(const QString &host, std::optional<int> port, const QString &user,
                             const QString &password, int timeoutSeconds = 0) const;

private:
    SqlServerOdbcDriver(QString driver, bool freeTds) : m_driver(std::move(driver)), m_freeTds(freeTds) {}

    QString m_driver;
    bool m_freeTds;
};
