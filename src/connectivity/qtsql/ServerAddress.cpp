#include "connectivity/qtsql/ServerAddress.h"

#include "connectivity/access/DbError.h"

ServerAddress ServerAddress::parse(const QString &dataSource)
{
    ServerAddress address;
    const QString text = dataSource.trimmed();
    const qsizetype comma = text.lastIndexOf(QLatin1Char(','));
    address.m_host = (comma < 0 ? text : text.left(comma)).trimmed();
    if (address.m_host.isEmpty())
        throw DbError(QStringLiteral("No server is named: the host is empty."));
    if (comma >= 0) {
        const QString portText = text.mid(comma + 1).trimmed();
        if (!portText.isEmpty()) {
            bool ok = false;
            const int port = portText.toInt(&ok);
            if (!ok || port < 1 || port > 65535)
                throw DbError(QStringLiteral("The port \"%1\" is not a port number from 1 to 65535.").arg(portText));
            address.m_port = port;
        }
    }
    return address;
}

QString ServerAddress::tcpHost() const
{
    static const QString thisMachine[] = {QStringLiteral("local"), QStringLiteral("(local)"), QStringLiteral(".")};
    for (const QString &name : thisMachine)
        if (m_host.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("127.0.0.1");
    return m_host;
}
