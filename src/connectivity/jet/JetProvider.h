// The provider for the Access source over libmdb.
#pragma once

#include "connectivity/access/Provider.h"

class JetProvider : public Provider
{
public:
    JetProvider();
    ~JetProvider() override;

    void open(const ConnectionText &text) override;
    void close() override;
    bool isOpen() const override;
    void execute(const QString &commandText) override;
    std::unique_ptr<RowCursor> query(const QString &commandText) override;
    std::unique_ptr<RowCursor> schema(Ado::Schema schema) override;
};
