// What a provider knows of one column of a result: its name and ADO type, and
// the sizes the engine needs to write a destination type.
#pragma once

#include <QString>

struct ColumnInfo
{
    QString name;
    int type = 0;          // ADO data type number (Ado::DataType)
    int definedSize = 0;   // characters for text, bytes for binary
    int precision = 0;     // digits of a decimal column, 0 when unknown
    int numericScale = 0;  // digits after the point of a decimal column
    bool isNullable = true; // false for a column that must hold a value
    // What the reader has to say of the column's values, for the log: a
    // warning (they are copies of what Access computed, or bytes of a kind
    // it does not know), or what of them it cannot carry over at all.
    QString warning{};
    QString notCarriedOver{};
};
