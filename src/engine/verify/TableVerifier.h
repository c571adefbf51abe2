// Reads a converted table back from the server and compares it with its
// source: the row count and an order-independent digest of every value of
// every row (see RowDigest, CanonicalValue). Both sides stream; neither table
// is held in memory. The server's copy is found by the names the conversion
// gives it: the source names in lower case, quoted by the dialect.
#pragma once

#include <optional>

#include "engine/verify/RowDigest.h"
#include "engine/verify/TableVerification.h"
#include "engine/core/VbBoolean.h"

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
    // when the cancel flag was found True on the way. alreadyThere: the rows
    // the server's table held before this run loaded into it, which the
    // server's copy must hold besides the source's.
    TableVerification verify(const QString &sTableName, const RowDigest *alreadyThere = nullptr);
    // The digest of the server's table as it is now, before a load into a
    // table that is kept; nothing when it cannot be read (it does not exist).
    std::optional<RowDigest> serverDigest(const QString &sTableName);

    // The query that reads the server's copy of a table whose source has
    // these fields: each column by name, selected so that it arrives exact.
    static QString readBackQuery(const Fields &fields, const QString &sTableName, const SqlDialect &dialect);

private:
    // Reads the server's rows into digest; false when cancelled on the way.
    // Throws DbError.
    bool readServer(const QString &query, const QList<int> &types, RowDigest &digest);
    // The first source row that the server's copy lacks, found by reading
    // both again and keeping only the rows of the buckets that differ.
    QString firstMissingRow(const QString &sTableName, const QString &query, const QList<int> &types,
                            const std::vector<bool> &differing);

    Connection &m_source;
    Connection &m_destination;
    EventPump &m_pump;
    const VbBoolean &m_endProgress;
    const SqlDialect &m_dialect;
};
