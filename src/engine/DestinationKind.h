// The kinds of server a conversion can write for, and each one's usual port,
// which the wizard and the command line both offer when none is given.
#pragma once

#include <QtGlobal>

enum class DestinationKind {
    SqlServer,   // the default
    MySql,       // MySQL and MariaDB
};

inline qint32 defaultPort(DestinationKind kind)
{
    return kind == DestinationKind::MySql ? 3306 : 1433;
}
