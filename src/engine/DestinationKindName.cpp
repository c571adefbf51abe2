#include "engine/DestinationKindName.h"

QList<DestinationKind> DestinationKindName::all()
{
    return {DestinationKind::SqlServer, DestinationKind::MySql};
}

QString DestinationKindName::listed(DestinationKind kind)
{
    switch (kind) {
    case DestinationKind::SqlServer:
        return tr("Microsoft SQL Server");
    case DestinationKind::MySql:
        return tr("MySQL / MariaDB");
    }
    Q_UNREACHABLE();
}

QString DestinationKindName::inSentence(DestinationKind kind)
{
    switch (kind) {
    case DestinationKind::SqlServer:
        return QStringLiteral("MSSQL");
    case DestinationKind::MySql:
        return tr("MySQL / MariaDB");
    }
    Q_UNREACHABLE();
}
