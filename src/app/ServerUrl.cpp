#include "app/ServerUrl.h"

namespace {

ServerUrl failed(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return ServerUrl();
}

} // namespace

ServerUrl ServerUrl::parse(const QString &text, QString *error)
{
    const QString form = QStringLiteral("KIND://USER@HOST[:PORT]/DATABASE or sqlite:PATH");
    // A database file: everything after the colon is its path, as given.
    const QLatin1String sqliteScheme("sqlite:");
    if (text.startsWith(sqliteScheme, Qt::CaseInsensitive)) {
        ServerUrl file;
        file.kind = DestinationKind::Sqlite;
        file.host = text.mid(sqliteScheme.size());
        file.database = file.host;
        if (file.host.isEmpty())
            return failed(error, QStringLiteral("--server sqlite: names no file: write sqlite:PATH"));
        if (error)
            error->clear();
        return file;
    }
    const qsizetype schemeEnd = text.indexOf(QLatin1String("://"));
    if (schemeEnd < 0)
        return failed(error, QStringLiteral("--server '%1' is not of the form %2").arg(text, form));

    ServerUrl address;
    const QString kind = text.left(schemeEnd).toLower();
    if (kind == QLatin1String("mssql"))
        address.kind = DestinationKind::SqlServer;
    else if (kind == QLatin1String("mysql"))
        address.kind = DestinationKind::MySql;
    else if (kind == QLatin1String("postgresql"))
        address.kind = DestinationKind::PostgreSql;
    else
        return failed(error, QStringLiteral("--server kind '%1' is none of mssql, mysql, postgresql and sqlite")
                                     .arg(text.left(schemeEnd)));

    // The user name may hold an '@' of its own; the host part is after the last.
    const QString rest = text.mid(schemeEnd + 3);
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    if (at <= 0)
        return failed(error, QStringLiteral("--server '%1' names no user: write %2").arg(text, form));
    address.user = rest.left(at);
    if (address.user.contains(QLatin1Char(':')))
        return failed(error, QStringLiteral("--server holds a password; give it in TABVAULT_SERVER_PASSWORD or with "
                                            "--ask-password instead"));

    const QString location = rest.mid(at + 1);
    const qsizetype slash = location.indexOf(QLatin1Char('/'));
    if (slash < 0 || slash + 1 >= location.size())
        return failed(error, QStringLiteral("--server '%1' names no database: write %2").arg(text, form));
    address.database = location.mid(slash + 1);
    if (address.database.contains(QLatin1Char('/')))
        return failed(error, QStringLiteral("--server database name '%1' holds a '/'").arg(address.database));

    QString hostPort = location.left(slash);
    QString portText;
    if (hostPort.startsWith(QLatin1Char('['))) {   // [IPv6 address]
        const qsizetype close = hostPort.indexOf(QLatin1Char(']'));
        if (close < 0)
            return failed(error, QStringLiteral("--server host '%1' lacks its ']'").arg(hostPort));
        address.host = hostPort.mid(1, close - 1);
        const QString after = hostPort.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(QLatin1Char(':')))
                return failed(error, QStringLiteral("--server host '%1' is not HOST[:PORT]").arg(hostPort));
            portText = after.mid(1);
        }
    } else {
        const qsizetype colon = hostPort.lastIndexOf(QLatin1Char(':'));
        address.host = colon < 0 ? hostPort : hostPort.left(colon);
        if (colon >= 0)
            portText = hostPort.mid(colon + 1);
    }
    if (address.host.isEmpty())
        return failed(error, QStringLiteral("--server '%1' names no host: write %2").arg(text, form));

    address.port = defaultPort(address.kind);
    if (!portText.isNull()) {
        bool ok = false;
        const int port = portText.toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return failed(error, QStringLiteral("--server port '%1' is not a number from 1 to 65535").arg(portText));
        address.port = port;
    }
    if (error)
        error->clear();
    return address;
}
