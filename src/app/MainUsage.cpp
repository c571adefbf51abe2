#include "app/Commands.h"

QString mainUsage()
{
    return QStringLiteral(
            "Usage: tabvault                 open the conversion wizard\n"
            "       tabvault tables FILE     list the user tables of an Access file with their row counts\n"
            "       tabvault convert SOURCE  convert an Access file to a SQL script or a server\n"
            "                                (tabvault convert --help for its options)\n"
            "\n"
            "A database password is read from TABVAULT_SOURCE_PASSWORD, or asked for\n"
            "without echo with --ask-password; never from an argument.\n");
}
