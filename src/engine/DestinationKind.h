// The kinds of server a conversion can write for.
#pragma once

enum class DestinationKind {
    SqlServer,   // the default
    MySql,       // MySQL and MariaDB
};
