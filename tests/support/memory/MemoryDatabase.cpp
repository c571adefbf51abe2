/*
 * Keeps one process-wide map from name to in-memory database, through which a test hands its data
 * to whoever looks up the same name. Both sides share one object, so what either changes the other
 * sees.
 */
#include "memory/MemoryDatabase.h"

#include <QHash>

namespace {
QHash<QString, std::shared_ptr<MemoryDatabase>> &published()
{
    static QHash<QString, std::shared_ptr<MemoryDatabase>> databases;
    return databases;
}
} // namespace

const MemoryTable *MemoryDatabase::table(const QString &name) const
{
    for (const MemoryTable &t : tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

// Publishing under a name already taken replaces the earlier entry.
void MemoryDatabase::publish(const QString &name, std::shared_ptr<MemoryDatabase> database)
{
    published().insert(name, std::move(database));
}

// Drops the map's share; a holder of the pointer keeps the database alive.
void MemoryDatabase::withdraw(const QString &name)
{
    published().remove(name);
}

std::shared_ptr<MemoryDatabase> MemoryDatabase::find(const QString &name)
{
    return published().value(name);
}
