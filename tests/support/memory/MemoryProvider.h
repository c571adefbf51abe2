// The provider "Tabvault.Memory" over a published MemoryDatabase.
#pragma once

#include "connectivity/access/Provider.h"

class MemoryDatabase;

class MemoryProvider : public Provider
{
public:
    static inline const QString providerName = QStringLiteral("Tabvault.Memory");

    MemoryProvider();
    ~MemoryProvider() override;

    void open(const ConnectionText &text) override;
    void close() override;
    bool isOpen() const override;
    void execute(const QString &commandText) override;
    std::unique_ptr<RowCursor> query(const QString &commandText) override;
    std::unique_ptr<RowCursor> schema(Ado::Schema schema) override;

private:
    MemoryDatabase &database();

    std::shared_ptr<MemoryDatabase> m_database;
};
