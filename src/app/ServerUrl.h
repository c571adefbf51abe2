// The destination server of `tabvault convert --server`, written
// KIND://USER@HOST[:PORT]/DATABASE, or sqlite:PATH for a database file (whose
// path is then both host and database). A password has no place in it: an
// argument is readable by every user of the machine in the process list.
// Named apart from the providers' ServerAddress (a "Data Source" host,port):
// two classes of one name in one program would share their inline members.
#pragma once

#include "engine/core/DestinationKind.h"

#include <QString>

struct ServerUrl
{
    DestinationKind kind = DestinationKind::SqlServer;
    QString user;
    QString host;
    qint32 port = 0;
    QString database;

    // The address; on failure its host is empty and error says why. A
    // missing port is the kind's usual one.
    static ServerUrl parse(const QString &text, QString *error);
};
