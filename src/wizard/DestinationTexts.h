// The wizard's sentences that name the kind of the destination. For SQL
// Server they read as the wizard has always shown them ("MSSQL"); for any
// other kind the same sentence names that kind instead.
#pragma once

#include "engine/core/DestinationKind.h"

#include <QCoreApplication>
#include <QString>

class DestinationTexts
{
    Q_DECLARE_TR_FUNCTIONS(DestinationTexts)

public:
    // The source page's first conversion type.
    static QString convertDirectly(DestinationKind kind);
    // The caption of the destination page's server frame.
    static QString connectionFrame(DestinationKind kind);
    // The heading of the table selection page.
    static QString tablesHeading(DestinationKind kind);
    // The progress page's line above the table in progress.
    static QString conversionInProgress(DestinationKind kind);
    // The refusal of the destination page when both targets are chosen.
    static QString checkConnectionAndDumpFile(DestinationKind kind);
};
