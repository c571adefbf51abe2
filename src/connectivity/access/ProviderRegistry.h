// The providers a program offers, by the names a connection text gives them.
// The access layer knows no provider: the program registers the ones it ships
// where it is composed (src/app), and a test executable adds its doubles.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class Provider;

namespace ProviderRegistry {

// The names the converter's connection texts use. Only the names live here;
// which provider answers to a name is decided by registration.
inline const QString jetProviderName = QStringLiteral("Microsoft.Jet.OLEDB.4.0");
// The key for the Windows code page of an Access 97 file's text, where the
// file's header records another than the one it was written in.
inline const QString jetCodePageKey = QStringLiteral("Jet OLEDB:Code Page");
// The key for the seconds a server may leave a statement unanswered before
// the connection is taken as lost (60 when absent).
inline const QString serverTimeoutKey = QStringLiteral("Timeout");
inline constexpr int defaultServerTimeout = 60;
inline const QString sqlServerProviderName = QStringLiteral("sqloledb");
inline const QString mySqlProviderName = QStringLiteral("MySQL");
inline const QString postgreSqlProviderName = QStringLiteral("PostgreSQL");
inline const QString sqliteProviderName = QStringLiteral("SQLite");

using Factory = std::function<std::unique_ptr<Provider>()>;

// Makes name (compared without regard to case) answer with factory's
// providers; registering a name again replaces its factory.
void registerProvider(const QString &name, Factory factory);

// A new, closed provider. Throws DbError for a name no provider answers to.
std::unique_ptr<Provider> create(const QString &name);

} // namespace ProviderRegistry
