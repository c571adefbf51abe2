#include "connectivity/jet/JetCatalogueObject.h"

QString JetCatalogueObject::tableType() const
{
    switch (kind) {
    case Table:
        if (flags & engineTableFlag)
            return QStringLiteral("SYSTEM TABLE");
        if (flags & accessTableFlag)
            return QStringLiteral("ACCESS TABLE");
        return QStringLiteral("TABLE");
    case Query:
        // Bits 4-7 of a query's flags are its kind; 0 is a select query.
        // Action, crosstab, pass-through and union queries are procedures to
        // Jet, not views.
        return (flags & 0xF0) == 0 ? QStringLiteral("VIEW") : QString();
    case LinkedTable:
        return QStringLiteral("LINK");
    default:
        return QString();
    }
}
