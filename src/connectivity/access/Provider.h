// What a provider implements so that Connection and Recordset can speak ADO
// over it. A provider serves one connection; Connection creates it from the
// Provider key of the connection text (see ProviderRegistry).
#pragma once

#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/ColumnInfo.h"
#include "connectivity/access/ConnectionText.h"
#include "connectivity/access/DbError.h"

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <memory>

// A forward cursor over one result. The row count is exact and known before the
// first fetch; rows are produced as they are fetched, so a cursor never holds
// more than its current row.
class RowCursor
{
public:
    virtual ~RowCursor() = default;

    virtual const QList<ColumnInfo> &columns() const = 0;
    virtual qint32 recordCount() const = 0;
    // Reads the next row into values, in column order. Returns false after the
    // last row. Throws DbError when the row cannot be read.
    virtual bool fetch(QVariantList &values) = 0;
};

// A forward read of one result whose size need not be known ahead, for a
// result as large as a whole table: a provider that can hands each row over
// as the server sends it, holding no more than that row.
class RowStream
{
public:
    virtual ~RowStream() = default;
    // Reads the next row into values, in column order; false after the last.
    // Throws DbError when the row cannot be read.
    virtual bool fetch(QVariantList &values) = 0;
};

class Provider
{
public:
    virtual ~Provider() = default;

    // All of these throw DbError with the provider's description on failure.
    virtual void open(const ConnectionText &text) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void execute(const QString &commandText) = 0;
    virtual std::unique_ptr<RowCursor> query(const QString &commandText) = 0;
    virtual std::unique_ptr<RowCursor> schema(Ado::Schema schema) = 0;
    // What the provider found damaged while opening a source it could still
    // open, for the log: the parts that read are read, the others fail one
    // by one. Empty for a source found whole.
    virtual QString damage() const { return QString(); }
    // The tables the provider shows that hold part of a table's content (an
    // Access table's multi-value, attachment and version-history columns),
    // which belong with it; none by default.
    virtual QStringList contentTablesOf(const QString &table) const
    {
        Q_UNUSED(table);
        return QStringList();
    }
    // The rows of a query as a stream. By default over query(), which may
    // hold the whole result; a server provider reads it row by row.
    virtual std::unique_ptr<RowStream> stream(const QString &commandText);

    // True when a caller may send several rows in one insert statement and
    // learn the outcome of that statement alone: each execute() is exactly
    // one statement and the session is never silently replaced.
    virtual bool acceptsRowBatches() const { return false; }
    // Sends a statement without waiting for the server's answer, which
    // finishExecute() then collects; nothing else may run on the provider in
    // between. Lets a caller prepare its next statement while the server
    // works on this one. By default the statement runs at once.
    virtual void startExecute(const QString &commandText) { execute(commandText); }
    // Throws DbError when the server refused the started statement.
    virtual void finishExecute() {}

    // Asks the server, over a connection of its own, to stop whatever
    // statement this provider's session is running, so that a caller
    // waiting on it gets its answer at once. Safe to call from another
    // thread while the statement runs; never throws. By default nothing.
    virtual void cancelRunning() {}
    // True when startExecute() returns before the server has run the
    // statement, so that statements started on several connections run on
    // the server at the same time.
    virtual bool startsAhead() const { return false; }
    // True when rows may be loaded in the server's copy format: startCopy()
    // sends copyStatement and then rows, one line each in that format, and
    // finishExecute() collects the outcome. A refused copy leaves no row.
    virtual bool acceptsRowCopy() const { return false; }
    virtual void startCopy(const QString &, const QByteArray &)
    {
        throw DbError(QStringLiteral("Object or provider is not capable of performing requested operation."));
    }

    // Makes name the current database where no statement can: a server whose
    // connection is to one database opens a new one to it, with the same
    // login; a database file has only itself and keeps it. Throws DbError.
    virtual void useDatabase(const QString &)
    {
        throw DbError(QStringLiteral("Object or provider is not capable of performing requested operation."));
    }
};
