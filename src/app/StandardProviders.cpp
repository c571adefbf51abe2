#include "app/StandardProviders.h"

#include "connectivity/access/ProviderRegistry.h"
#include "connectivity/jet/JetProvider.h"
#include "connectivity/mysql/MySqlProvider.h"
#include "connectivity/postgresql/PostgreSqlProvider.h"
#include "connectivity/sqlite/SqliteProvider.h"
#include "connectivity/sqlserver/SqlServerProvider.h"

void registerStandardProviders()
{
    ProviderRegistry::registerProvider(ProviderRegistry::jetProviderName,
                                       [] { return std::make_unique<JetProvider>(); });
    ProviderRegistry::registerProvider(ProviderRegistry::sqlServerProviderName,
                                       [] { return std::make_unique<SqlServerProvider>(); });
    ProviderRegistry::registerProvider(ProviderRegistry::mySqlProviderName,
                                       [] { return std::make_unique<MySqlProvider>(); });
    ProviderRegistry::registerProvider(ProviderRegistry::postgreSqlProviderName,
                                       [] { return std::make_unique<PostgreSqlProvider>(); });
    ProviderRegistry::registerProvider(ProviderRegistry::sqliteProviderName,
                                       [] { return std::make_unique<SqliteProvider>(); });
}
