#include "connectivity/access/ProviderRegistry.h"

#include "connectivity/access/DbError.h"
#include "connectivity/access/Provider.h"

#include <QHash>
#include <QMutex>

namespace {

// Registration happens at start-up, creation on any thread that opens a
// connection; the lock keeps the two apart.
struct Registry
{
    QMutex mutex;
    QHash<QString, ProviderRegistry::Factory> factories;   // keyed by the folded name
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

void ProviderRegistry::registerProvider(const QString &name, Factory factory)
{
    Registry &r = registry();
    const QMutexLocker lock(&r.mutex);
    r.factories.insert(name.toCaseFolded(), std::move(factory));
}

std::unique_ptr<Provider> ProviderRegistry::create(const QString &name)
{
    Factory factory;
    {
        Registry &r = registry();
        const QMutexLocker lock(&r.mutex);
        factory = r.factories.value(name.toCaseFolded());
    }
    if (!factory)
        throw DbError(QStringLiteral("Provider cannot be found. It may not be properly installed."));
    return factory();
}
