/*
 * Each sentence is one translatable text in which %1 gives way to the kind's name from
 * DestinationKindName::inSentence. A translation may move the marker but has to keep it, or the
 * name has nowhere to go.
 */
#include "wizard/DestinationTexts.h"

#include "engine/core/DestinationKindName.h"

QString DestinationTexts::convertDirectly(DestinationKind kind)
{
    return tr("Convert Directly to %1").arg(DestinationKindName::inSentence(kind));
}

QString DestinationTexts::connectionFrame(DestinationKind kind)
{
    // Kinds that are no server leave here with the file wording, since the text below speaks of a
    // connection.
    if (!isServerKind(kind))
        return tr("Provide the %1 database file to convert into (created when missing) ")
                .arg(DestinationKindName::inSentence(kind));
    return tr("Provide necessary information to establish connection with %1 server ")
            .arg(DestinationKindName::inSentence(kind));
}

QString DestinationTexts::tablesHeading(DestinationKind kind)
{
    return tr("Select MS Access table(s) to convert into %1 Database  format")
            .arg(DestinationKindName::inSentence(kind));
}

QString DestinationTexts::conversionInProgress(DestinationKind kind)
{
    // The two literals join into one source text, which is the key its translation is found by.
    return tr("Varnok Database conversion is in progress. Please wait until wizard completes converting "
              "your MS access database into %1 data source.")
            .arg(DestinationKindName::inSentence(kind));
}

QString DestinationTexts::checkConnectionAndDumpFile(DestinationKind kind)
{
    return tr("Please check %1 connection and destination dump file name")
            .arg(DestinationKindName::inSentence(kind));
}
