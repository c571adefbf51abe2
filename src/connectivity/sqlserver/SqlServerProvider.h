// The provider for Microsoft SQL Server through Qt's ODBC driver.
#pragma once

#include "connectivity/access/Provider.h"

class SqlServerProvider : public Provider
{
public:
    SqlServerProvider();
    ~SqlServerProvider() override;

    void open(const ConnectionText &text) override;
    void close() override;
    bool isOpen() const override;
    void execute(const QString &commandText) override;
    std::unique_ptr<RowCursor> query(const QString &commandText) override;
    std::unique_ptr<RowCursor> schema(Ado::Schema schema) override;
};
