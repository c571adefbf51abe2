#include "connectivity/sqlserver/SqlServerOdbcDriver.h"

#include "connectivity/access/DbError.h"

#include <QFileInfo>

#include <sql.h>
#include <sqlext.h>

namespace {

const QString freeTdsLibrary = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so");

bool isFreeTdsEntry(const SqlServerOdbcDriver::Registered &entry)
{
    if (entry.name.compare(QStringLiteral("FreeTDS"), Qt::CaseInsensitive) == 0)
        return true;
    for (const QString &attribute : entry.attributes)
        if (attribute.startsWith(QStringLiteral("Driver="), Qt::CaseInsensitive)
            && attribute.contains(QStringLiteral("libtdsodbc"), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

SqlServerOdbcDriver SqlServerOdbcDriver::find()
{
    if (std::optional<SqlServerOdbcDriver> driver = choose(registeredDrivers(), freeTdsLibrary))
        return *driver;
    throw DbError(QStringLiteral("No ODBC driver for SQL Server is installed: install Debian's tdsodbc package, "
                                 "or Microsoft's ODBC Driver 18 for SQL Server."));
}

std::optional<SqlServerOdbcDriver> SqlServerOdbcDriver::choose(const QList<Registered> &registered,
                                                               const QString &libraryFile)
{
    for (const QString &preferred : {QStringLiteral("ODBC Driver 18 for SQL Server"),
                                     QStringLiteral("ODBC Driver 17 for SQL Server")})
        for (const Registered &entry : registered)
            if (entry.name == preferred)
                return SqlServerOdbcDriver(entry.name, false);
    for (const Registered &entry : registered)
        if (isFreeTdsEntry(entry))
            return SqlServerOdbcDriver(entry.name, true);
    if (!libraryFile.isEmpty() && QFileInfo::exists(libraryFile))
        return SqlServerOdbcDriver(libraryFile, true);
    return std::nullopt;
}

QList<SqlServerOdbcDriver::Registered> SqlServerOdbcDriver::registeredDrivers()
{
    QList<Registered> drivers;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return drivers;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[512];
    SQLCHAR attributes[4096];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDrivers(env, direction, name, sizeof name, &nameLength, attributes,
                                    sizeof attributes, &attributesLength))) {
        direction = SQL_FETCH_NEXT;
        Registered entry;
        entry.name = QString::fromUtf8(reinterpret_cast<const char *>(name));
        // The attributes come as "key=value\0key=value\0\0".
        const char *p = reinterpret_cast<const char *>(attributes);
        const char *end = p + qMin<int>(attributesLength, int(sizeof attributes));
        while (p < end && *p) {
            const QString attribute = QString::fromUtf8(p);
            entry.attributes.append(attribute);
            p += qstrlen(p) + 1;
        }
        drivers.append(entry);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return drivers;
}

QString SqlServerOdbcDriver::connectionString(const QString &host, std::optional<int> port,
                                              const QString &user, const QString &password,
                                              int timeoutSeconds) const
{
    using Quoting = OdbcConnectionString::Quoting;
    OdbcConnectionString text(m_freeTds ? Quoting::FreeTds : Quoting::Standard);
    // The driver manager alone reads DRIVER, by the ODBC rule.
    text.addFixed(QStringLiteral("DRIVER"), OdbcConnectionString::quote(m_driver, Quoting::Standard,
                                                                        QStringLiteral("the driver name")));
    if (m_freeTds) {
        text.add(QStringLiteral("SERVER"), host, QStringLiteral("the host"));
        if (port)
            text.addFixed(QStringLiteral("PORT"), QString::number(*port));
        // TDS 7.4 is the protocol of SQL Server 2012 and later. FreeTDS
        // converts the server's UTF-16 to the client character set wherever
        // narrow text is asked for; UTF-8 keeps every character.
        text.addFixed(QStringLiteral("TDS_Version"), QStringLiteral("7.4"));
        text.addFixed(QStringLiteral("ClientCharset"), QStringLiteral("UTF-8"));
        // FreeTDS's own query timeout: it covers the statements Qt's driver
        // runs too, on which no statement attribute can be set.
        if (timeoutSeconds > 0)
            text.addFixed(QStringLiteral("Timeout"), QString::number(timeoutSeconds));
    } else {
        text.add(QStringLiteral("SERVER"), port ? host + QLatin1Char(',') + QString::number(*port) : host,
                 QStringLiteral("the host"));
    }
    text.add(QStringLiteral("UID"), user, QStringLiteral("the user name"));
    text.add(QStringLiteral("PWD"), password, QStringLiteral("the password"));
    return text.toString();
}
