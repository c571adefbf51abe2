#include "engine/accesssql/AccessFromClause.h"

AccessFromClause::AccessFromClause(const QList<AccessSourcePtr> &from)
{
    for (const AccessSourcePtr &source : from)
        add(source);
}

void AccessFromClause::add(const AccessSourcePtr &source)
{
    if (source->kind == AccessSource::Table) {
        sources.append(source);
        return;
    }
    outerJoin = outerJoin || source->join != AccessSource::Inner;
    add(source->left);
    add(source->right);
    conditions.append(source->on);
}

const AccessSource *AccessFromClause::source(const QString &reference) const
{
    for (const AccessSourcePtr &source : sources)
        if (source->reference().compare(reference, Qt::CaseInsensitive) == 0)
            return source.get();
    return nullptr;
}
