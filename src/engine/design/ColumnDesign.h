// What the source's design says of one column beyond its name and type: the
// facts a destination can keep as identity, NOT NULL, DEFAULT and comment.
// Plain data of no dialect; each dialect decides how to write it.
#pragma once

#include <QString>

struct ColumnDesign
{
    QString name;
    int type = 0;                // ADO data type, 0 when the source does not say
    bool required = false;       // a value is needed in every row
    bool autoNumber = false;     // the next key is a counter's
    bool newGuid = false;        // each new row gets a new GUID
    QString defaultValue;        // the Access expression; empty for none
    QString description;
};
