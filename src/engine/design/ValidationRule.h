// A validation rule of the source: of one column (whose value the rule tests
// without naming it, as in ">=0") or, with no column, of the whole row.
#pragma once

#include <QString>

struct ValidationRule
{
    QString column;   // empty: a rule of the table
    QString rule;     // the Access expression
    QString text;     // what Access shows when a row breaks it
};
