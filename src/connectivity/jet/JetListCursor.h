// A small result held whole: the catalogue rowsets, which have one row per
// table or per index column and so stay small however big the tables are.
#pragma once

#include "connectivity/access/Provider.h"

class JetListCursor : public RowCursor
{
public:
    JetListCursor(QList<ColumnInfo> columns, QList<QVariantList> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows)) {}

    const QList<ColumnInfo> &columns() const override { return m_columns; }
    qint32 recordCount() const override { return qint32(m_rows.size()); }
    bool fetch(QVariantList &values) override
    {
        if (m_next >= m_rows.size())
            return false;
        values = m_rows[m_next++];
        return true;
    }

private:
    QList<ColumnInfo> m_columns;
    QList<QVariantList> m_rows;
    qsizetype m_next = 0;
};
