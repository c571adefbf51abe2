/*
 * Maps each destination kind to its two display names. Neither switch has a default, so a compiler
 * can warn when a new kind lacks a case; all() is a separate list and gets no such warning.
 */
#include "engine/core/DestinationKindName.h"

QList<DestinationKind> DestinationKindName::all()
{
    return {DestinationKind::SqlServer, DestinationKind::MySql, DestinationKind::PostgreSql, DestinationKind::Sqlite};
}

QString DestinationKindName::listed(DestinationKind kind)
{
    switch (kind) {
    case DestinationKind::SqlServer:
        return tr("Microsoft SQL Server");
    case DestinationKind::MySql:
        return tr("MySQL / MariaDB");
    case DestinationKind::PostgreSql:
        return tr("PostgreSQL");
    case DestinationKind::Sqlite:
        return tr("SQLite database file");
    }
    // Only a value outside the enumeration gets here, and reaching this point is undefined
    // behaviour.
    Q_UNREACHABLE();
}

QString DestinationKindName::inSentence(DestinationKind kind)
{
    switch (kind) {
    case DestinationKind::SqlServer:
        // Unlike the other names, this one does not go through tr(), so it reads the same in every
        // language.
        return QStringLiteral("MSSQL");
    case DestinationKind::MySql:
        return tr("MySQL / MariaDB");
    case DestinationKind::PostgreSql:
        return tr("PostgreSQL");
    case DestinationKind::Sqlite:
        return tr("SQLite");
    }
    Q_UNREACHABLE();
}
