// What a user reads for each destination kind: its name in a list of kinds
// ("Microsoft SQL Server") and its name inside a sentence ("... connection
// with MSSQL server"). Every window and message that names a kind takes the
// name from here, so a kind added to DestinationKind is named in one place.
#pragma once

#include "engine/core/DestinationKind.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

class DestinationKindName
{
    Q_DECLARE_TR_FUNCTIONS(DestinationKindName)

public:
    // Every kind, in the order a list offers them; the default first.
    static QList<DestinationKind> all();
    static QString listed(DestinationKind kind);
    static QString inSentence(DestinationKind kind);
};
