// The kinds of server a conversion can write for, and the few facts of each
// that the wizard and the command line both need before any connection: its
// usual port, which they offer when none is given, and whether it is a server
// one logs in to or a file that needs no login.
#pragma once

#include <QtGlobal>

enum class DestinationKind {
    SqlServer,    // the default
    MySql,        // MySQL and MariaDB
    PostgreSql,
    Sqlite,       // a database file; no server
};

inline qint32 defaultPort(DestinationKind kind)
{
    switch (kind) {
    case DestinationKind::SqlServer:
        return 1433;
    case DestinationKind::MySql:
        return 3306;
    case DestinationKind::PostgreSql:
        return 5432;
    case DestinationKind::Sqlite:
        return 0;
    }
    return 0;
}

// False for a database file: no host, port, user or password.
inline bool isServerKind(DestinationKind kind)
{
    return kind != DestinationKind::Sqlite;
}
