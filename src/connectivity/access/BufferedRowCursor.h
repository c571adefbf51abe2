// A whole result held in memory, for the small answers a query gives (a
// table's column names, a setting): a cursor must know its row count before
// the first fetch, and the server tells it only at the end.
#pragma once

#include "connectivity/access/Provider.h"

class BufferedRowCursor : public RowCursor
{
public:
    // Reads every row of stream, whose columns these are; throws DbError.
    BufferedRowCursor(QList<ColumnInfo> columns, RowStream &stream);

    const QList<ColumnInfo> &columns() const override { return m_columns; }
    qint32 recordCount() const override { return qint32(m_rows.size()); }
    bool fetch(QVariantList &values) override;

private:
    QList<ColumnInfo> m_columns;
    QList<QVariantList> m_rows;
    qsizetype m_next = 0;
};
