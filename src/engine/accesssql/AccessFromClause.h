// The FROM clause of a select query as its parsed tree gives it: its tables
// and queries in the order it names them, each with the name its columns go
// by (its alias, or its own name), the conditions that join them, and
// whether any join is an outer one.
#pragma once

#include "engine/accesssql/AccessSqlTree.h"

#include <QList>
#include <QString>

class AccessFromClause
{
public:
    explicit AccessFromClause(const QList<AccessSourcePtr> &from);

    // The source whose columns go by this name, or null.
    const AccessSource *source(const QString &reference) const;

    QList<AccessSourcePtr> sources;
    QList<AccessClauseExpression> conditions;
    bool outerJoin = false;

private:
    void add(const AccessSourcePtr &source);
};
