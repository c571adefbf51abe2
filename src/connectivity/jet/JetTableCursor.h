// The rows of one Access table, read from the file as the cursor moves: each
// fetch asks libmdb for the next row (mdb_fetch_row) and decodes its fields
// from the page, so only the current row is in memory. The count comes from
// the table's definition; a scan that yields fewer or more rows than that
// throws rather than lose or invent a row in silence.
#pragma once

#include "connectivity/access/Provider.h"

#include <memory>

class JetDatabase;
struct JetCatalogueObject;
extern "C" {
struct S_MdbTableDef;
}

class JetTableCursor : public RowCursor
{
public:
    JetTableCursor(std::shared_ptr<JetDatabase> database, const JetCatalogueObject &table);
    ~JetTableCursor() override;

    const QList<ColumnInfo> &columns() const override { return m_columns; }
    qint32 recordCount() const override { return m_recordCount; }
    bool fetch(QVariantList &values) override;

private:
    void decodeCurrentRow(QVariantList &values);
    QString damaged(const QString &what) const;

    std::shared_ptr<JetDatabase> m_database;
    QString m_name;
    S_MdbTableDef *m_table = nullptr;
    QList<ColumnInfo> m_columns;
    QList<int> m_mdbTypes;
    QList<int> m_scales;
    qint32 m_recordCount = 0;
    qint64 m_rowsRead = 0;
    bool m_finished = false;
};
