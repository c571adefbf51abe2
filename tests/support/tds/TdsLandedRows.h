// What a SQL Server would hold after the statements the TDS test double
// received, which keeps nothing itself: an accepted insert lands at once in
// autocommit, or when its transaction commits; a refused or cancelled one
// leaves nothing; a rollback undoes the open transaction, and so does a
// client that leaves with one open. Rows are known by their first value.
#pragma once

#include "TdsTestServer.h"

#include <QList>

struct TdsLandedRows
{
    QList<qint64> ids;
    // The last transaction was neither committed nor rolled back.
    bool transactionLeftOpen = false;

    static TdsLandedRows of(const QList<TdsTestServer::Statement> &statements);
    // The first values of the rows an insert statement carries.
    static QList<qint64> idsOf(const QString &insert);
};
