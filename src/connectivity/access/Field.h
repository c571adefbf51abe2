// One column of a recordset's current row. The value is a QVariant; Null is a
// null variant. Decimal and currency values arrive as their exact decimal text
// (a QString) so no digit passes through a binary double.
#pragma once

#include "connectivity/access/ColumnInfo.h"

#include <QVariant>

class Field
{
public:
    explicit Field(const ColumnInfo &info) : m_info(info) {}

    const QString &name() const { return m_info.name; }
    int type() const { return m_info.type; }
    int definedSize() const { return m_info.definedSize; }
    int precision() const { return m_info.precision; }
    int numericScale() const { return m_info.numericScale; }
    bool isNullable() const { return m_info.isNullable; }
    const QString &readerWarning() const { return m_info.warning; }
    const QString &notCarriedOver() const { return m_info.notCarriedOver; }
    const QVariant &value() const { return m_value; }
    bool isNull() const { return m_value.isNull(); }

    void setValue(QVariant value) { m_value = std::move(value); }
    // Takes the value over and gives the last one back in its place.
    void swapValue(QVariant &value) { m_value.swap(value); }

private:
    ColumnInfo m_info;
    QVariant m_value;
};
