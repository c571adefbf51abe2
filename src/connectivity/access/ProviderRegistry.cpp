#include "connectivity/access/ProviderRegistry.h"

#include "connectivity/access/DbError.h"
#include "connectivity/jet/JetProvider.h"
#include "connectivity/memory/MemoryProvider.h"
#include "connectivity/mysql/MySqlProvider.h"
#include "connectivity/sqlserver/SqlServerProvider.h"

std::unique_ptr<Provider> ProviderRegistry::create(const QString &name)
{
    auto is = [&](const QString &known) { return name.compare(known, Qt::CaseInsensitive) == 0; };
    if (is(jetProviderName))
        return std::make_unique<JetProvider>();
    if (is(sqlServerProviderName))
        return std::make_unique<SqlServerProvider>();
    if (is(mySqlProviderName))
        return std::make_unique<MySqlProvider>();
    if (is(memoryProviderName))
        return std::make_unique<MemoryProvider>();
    throw DbError(QStringLiteral("Provider cannot be found. It may not be properly installed."));
}
