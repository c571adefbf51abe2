#include "connectivity/sqlserver/SqlServerProvider.h"

#include "connectivity/access/DbError.h"

// Placeholder until the provider is written.
SqlServerProvider::SqlServerProvider() = default;
SqlServerProvider::~SqlServerProvider() = default;
void SqlServerProvider::open(const ConnectionText &) { throw DbError(QStringLiteral("Provider cannot be found. It may not be properly installed.")); }
void SqlServerProvider::close() {}
bool SqlServerProvider::isOpen() const { return false; }
void SqlServerProvider::execute(const QString &) { throw DbError(QStringLiteral("Connection is closed.")); }
std::unique_ptr<RowCursor> SqlServerProvider::query(const QString &) { throw DbError(QStringLiteral("Connection is closed.")); }
std::unique_ptr<RowCursor> SqlServerProvider::schema(Ado::Schema) { throw DbError(QStringLiteral("Connection is closed.")); }
