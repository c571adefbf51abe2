// The providers this build knows, by the names a connection text gives them.
#pragma once

#include <QString>
#include <memory>

class Provider;

namespace ProviderRegistry {

inline const QString jetProviderName = QStringLiteral("Microsoft.Jet.OLEDB.4.0");
inline const QString sqlServerProviderName = QStringLiteral("sqloledb");
inline const QString mySqlProviderName = QStringLiteral("MySQL");
inline const QString memoryProviderName = QStringLiteral("Tabvault.Memory");

// A new, closed provider; names compare without regard to case. Throws
// DbError for a name no provider answers to.
std::unique_ptr<Provider> create(const QString &name);

} // namespace ProviderRegistry
