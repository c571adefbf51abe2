#include "connectivity/access/Fields.h"

#include "connectivity/access/DbError.h"

#include <algorithm>

Fields::Fields(const QList<ColumnInfo> &columns)
{
    m_fields.reserve(columns.size());
    for (const ColumnInfo &column : columns) {
        // Of two names that differ only in case the first wins, as in ADO.
        const QString folded = column.name.toCaseFolded();
        if (!m_indexByFoldedName.contains(folded))
            m_indexByFoldedName.insert(folded, int(m_fields.size()));
        m_fields.append(Field(column));
    }
}

Field &Fields::item(int index)
{
    return const_cast<Field &>(std::as_const(*this).item(index));
}

Field &Fields::item(const QString &name)
{
    return const_cast<Field &>(std::as_const(*this).item(name));
}

const Field &Fields::item(int index) const
{
    if (index < 0 || index >= m_fields.size())
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return m_fields[index];
}

const Field &Fields::item(const QString &name) const
{
    const auto found = m_indexByFoldedName.constFind(name.toCaseFolded());
    if (found == m_indexByFoldedName.constEnd())
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return m_fields[*found];
}

const Field *Fields::find(const QString &name) const
{
    const auto found = m_indexByFoldedName.constFind(name.toCaseFolded());
    return found == m_indexByFoldedName.constEnd() ? nullptr : &m_fields[*found];
}

void Fields::setValues(const QVariantList &values)
{
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields[i].setValue(i < values.size() ? values[i] : QVariant());
}

void Fields::setValues(QVariantList &&values)
{
    // Each value exchanged with the field's last one, without temporaries:
    // this runs for every value of every row, and the cursor that gets the
    // list back may decode the next row into the room of the last.
    const qsizetype given = std::min<qsizetype>(values.size(), m_fields.size());
    QVariant *const exchanged = values.data();
    for (qsizetype i = 0; i < given; ++i)
        m_fields[i].swapValue(exchanged[i]);
    for (qsizetype i = given; i < m_fields.size(); ++i)
        m_fields[i].setValue(QVariant());
}

void Fields::clearValues()
{
    for (Field &field : m_fields)
        field.setValue(QVariant());
}
