// Reads a converted table back from the server and compares it with its
// source: the row count and an order-independent digest of every value of
// every row (see RowDigest, CanonicalValue). Both sides stream; neither table
// is held in memory. The server's copy is found by the names the conversion
// gives it: the source names in lower case, quoted by the dialect.
#pragma once

#include "engine/TableVerification.h"
#include "engine/VbBoolean.h"

class Connection;
class EventPump;
class Fields;
class SqlDialect;

class TableVerifier
{
public:
    TableVerifier(Connection &source, Connection &destination, EventPump &pump, const VbBoolean &endProgress,
                  const SqlDialect &dialect);

    // Unreadable with the reason when either side cannot be read; NotChecked
    // when the cancel flag was found True on the way.
    TableVerification verify(const QString &sTableName);

    // The query that reads the server's copy of a table whose source has
    // these fields: each column by name, selected so that it arrives exact.
    static QString readBackQuery(const Fields &fields, const QString &sTableName, const SqlDialect &dialect);

private:
    Connection &m_source;
    Connection &m_destination;
    EventPump &m_pump;
    const VbBoolean &m_endProgress;
    const SqlDialect &m_dialect;
};
