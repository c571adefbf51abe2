// The provider for MySQL and MariaDB through Qt's MySQL driver.
#pragma once

#include "connectivity/access/Provider.h"

class MySqlProvider : public Provider
{
public:
    MySqlProvider();
    ~MySqlProvider() override;

    void open(const ConnectionText &text) override;
    void close() override;
    bool isOpen() const override;
    void execute(const QString &commandText) override;
    std::unique_ptr<RowCursor> query(const QString &commandText) override;
    std::unique_ptr<RowCursor> schema(Ado::Schema schema) override;
};
