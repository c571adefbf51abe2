// The provider "sqloledb": Microsoft SQL Server through Qt's ODBC driver and
// a DSN-less connection to FreeTDS or Microsoft's own ODBC driver. It reads
// "Data Source" (host,port), "User ID" and "Password" from the connection
// text and opens without naming a database, on the login's default one.
#pragma once

#include "connectivity/qtsql/QtSqlProvider.h"

class SqlServerProvider : public QtSqlProvider
{
public:
    SqlServerProvider();
    ~SqlServerProvider() override;

    // Each execute() is one statement text, whose outcome the driver gives
    // alone, and the connection is never replaced behind the caller's back.
    bool acceptsRowBatches() const override { return true; }

    // The ODBC connection string for a connection text; throws DbError when
    // the text names no server or holds a value the driver cannot be given.
    static QString odbcConnectionString(const ConnectionText &text);

protected:
    void configure(QSqlDatabase &database, const ConnectionText &text) override;
};
