// The fields of a recordset, by zero-based position or by name. Names match
// without regard to case, as ADO's do.
#pragma once

#include "connectivity/access/Field.h"

#include <QHash>
#include <QList>

class Fields
{
public:
    Fields() = default;
    explicit Fields(const QList<ColumnInfo> &columns);

    int count() const { return int(m_fields.size()); }
    Field &item(int index);                 // throws DbError out of range
    Field &item(const QString &name);       // throws DbError for an unknown name
    const Field &item(int index) const;
    const Field &item(const QString &name) const;
    // The field of that name, or null: for columns a provider may leave out.
    const Field *find(const QString &name) const;

    // Sets the values of the current row, in column order; a shorter list
    // leaves the remaining fields Null.
    void setValues(const QVariantList &values);
    // The same, taking the values over: the row's texts are not copied.
    // values gets the last row's values back, for whoever fills it next.
    void setValues(QVariantList &&values);
    void clearValues();

private:
    QList<Field> m_fields;
    QHash<QString, int> m_indexByFoldedName;
};
