// The provider "Microsoft.Jet.OLEDB.4.0": the Access source, read with libmdb.
// "Data Source" names the file and "Jet OLEDB:Database Password" the database
// password. It is read-only and understands one query, every row of one
// table: select * from [name], with "]]" for a "]" inside the name.
#pragma once

#include "connectivity/access/Provider.h"

#include <memory>

class JetDatabase;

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
    QString damage() const override;
    QStringList contentTablesOf(const QString &table) const override;

private:
    JetDatabase &database();

    std::shared_ptr<JetDatabase> m_database;
};
