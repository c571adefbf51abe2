// Every test executable that links this registers, before main(), the
// program's providers and the in-memory test double "Tabvault.Memory".
#include "app/StandardProviders.h"
#include "connectivity/access/ProviderRegistry.h"
#include "memory/MemoryProvider.h"

namespace {

const bool registered = [] {
    registerStandardProviders();
    ProviderRegistry::registerProvider(MemoryProvider::providerName,
                                       [] { return std::make_unique<MemoryProvider>(); });
    return true;
}();

} // namespace
