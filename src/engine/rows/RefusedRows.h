// Where the rows that the server refuses are kept: each as the statement that
// would load it, with the server's reason, so that a refused row is never
// only a count. The holder of a run writes them to its rejects file.
#pragma once

#include <QString>

class RefusedRows
{
public:
    virtual ~RefusedRows() = default;
    // tableName is the source table's name; rowStatement the insert as reported.
    virtual void rowRefused(const QString &tableName, const QString &rowStatement, const QString &reason) = 0;
};
