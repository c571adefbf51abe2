#include "connectivity/jet/JetProvider.h"

#include "connectivity/access/DbError.h"

// Placeholder until the provider is written.
JetProvider::JetProvider() = default;
JetProvider::~JetProvider() = default;
void JetProvider::open(const ConnectionText &) { throw DbError(QStringLiteral("Provider cannot be found. It may not be properly installed.")); }
void JetProvider::close() {}
bool JetProvider::isOpen() const { return false; }
void JetProvider::execute(const QString &) { throw DbError(QStringLiteral("Connection is closed.")); }
std::unique_ptr<RowCursor> JetProvider::query(const QString &) { throw DbError(QStringLiteral("Connection is closed.")); }
std::unique_ptr<RowCursor> JetProvider::schema(Ado::Schema) { throw DbError(QStringLiteral("Connection is closed.")); }
