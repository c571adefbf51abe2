// A saved query of the source: its name, Jet's kind ("select", "union", …)
// and its Access SQL, empty when the source keeps none.
#pragma once

#include <QString>

struct SavedQuery
{
    QString name;
    QString kind;
    QString sql;
};
