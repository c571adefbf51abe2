#include "connectivity/access/BufferedRowCursor.h"

BufferedRowCursor::BufferedRowCursor(QList<ColumnInfo> columns, RowStream &stream) : m_columns(std::move(columns))
{
    QVariantList values;
    while (stream.fetch(values))
        m_rows.append(values);
}

bool BufferedRowCursor::fetch(QVariantList &values)
{
    if (m_next >= m_rows.size())
        return false;
    values = m_rows[m_next++];
    return true;
}
