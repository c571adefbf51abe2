#include "app/Commands.h"

QString mainUsage()
{
    return QStringLiteral(
            "Usage: tabvault [FILE]          open the conversion wizard, with the Access file\n"
            "                                FILE chosen as its source when given\n"
            "       tabvault tables FILE     list the user tables of an Access file with their row counts\n"
            "       tabvault convert SOURCE  convert an Access file to a SQL script or a server\n"
            "                                (tabvault convert --help for its options)\n"
            "       tabvault --help | --version\n"
            "\n"
            "  -h, --help   this text\n"
            "  --version    print the program's version\n"
            "\n"
            "A database password is read from TABVAULT_SOURCE_PASSWORD, or asked for\n"
            "without echo when the command's --ask-password is given; never from an\n"
            "argument. See man tabvault for all of it.\n");
}
