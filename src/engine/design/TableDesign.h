// The design of one source table as the source's catalogues describe it: its
// columns' design and its validation rules. Empty when the source tells
// nothing of the kind, which leaves the table's statements as they would be
// without any design.
#pragma once

#include "engine/design/ColumnDesign.h"
#include "engine/design/ValidationRule.h"

#include <QList>

struct TableDesign
{
    QString description;
    QList<ColumnDesign> columns;
    QList<ValidationRule> rules;

    // The column of that name, matched as Access matches names; null for one
    // the design does not describe.
    const ColumnDesign *column(const QString &name) const
    {
        for (const ColumnDesign &c : columns)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }
};
