// A saved query of the source: its name, Jet's kind ("select", "union", …)
// and its Access SQL, empty when the source keeps none; and what a run made
// of it.
#pragma once

#include <QString>

struct SavedQuery
{
    QString name;
    QString kind;
    QString sql;
    // What the run made of it: empty when it became a view, else why not.
    QString notConverted;
    // What a view made of it does not keep, or empty.
    QString leftOut;
    // The destination had a view or table of its name, which was kept.
    bool kept = false;
};
