#include "connectivity/mysql/MySqlProvider.h"

#include "connectivity/access/DbError.h"

// Placeholder until the provider is written.
MySqlProvider::MySqlProvider() = default;
MySqlProvider::~MySqlProvider() = default;
void MySqlProvider::open(const ConnectionText &) { throw DbError(QStringLiteral("Provider cannot be found. It may not be properly installed.")); }
void MySqlProvider::close() {}
bool MySqlProvider::isOpen() const { return false; }
void MySqlProvider::execute(const QString &) { throw DbError(QStringLiteral("Connection is closed.")); }
std::unique_ptr<RowCursor> MySqlProvider::query(const QString &) { throw DbError(QStringLiteral("Connection is closed.")); }
std::unique_ptr<RowCursor> MySqlProvider::schema(Ado::Schema) { throw DbError(QStringLiteral("Connection is closed.")); }
