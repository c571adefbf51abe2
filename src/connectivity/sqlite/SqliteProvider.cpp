#include "connectivity/sqlite/SqliteProvider.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The first 16 bytes of every SQLite 3 database file.
const QByteArray sqliteHeader("SQLite format 3\0", 16);

} // namespace

SqliteProvider::SqliteProvider()
    : QtSqlProvider(QStringLiteral("QSQLITE"), QStringLiteral("libqt6sql6-sqlite"))
{
}

SqliteProvider::~SqliteProvider() = default;

void SqliteProvider::checkDatabaseFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return;
    if (info.isDir())
        throw DbError(QStringLiteral("'%1' is a folder, not a SQLite database file.").arg(path));
    if (info.size() == 0)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("'%1' cannot be read: %2").arg(path, file.errorString()));
    if (file.read(sqliteHeader.size()) != sqliteHeader)
        throw DbError(QStringLiteral("'%1' exists and is not a SQLite database; it is left as it is.").arg(path));
}

void SqliteProvider::configure(QSqlDatabase &database, const ConnectionText &text)
{
    const QString path = text.value(QStringLiteral("Data Source"));
    if (path.isEmpty())
        throw DbError(QStringLiteral("No SQLite database file is named."));
    checkDatabaseFile(path);
    database.setDatabaseName(path);
    // Another program reading the file may hold it a moment.
    database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
}

void SqliteProvider::afterOpen(QSqlDatabase &database)
{
    // The driver opens lazily: reading the schema makes a file that cannot
    // be created, or one that is damaged, fail here and not at the first table.
    QSqlQuery check(database);
    if (!check.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        throw errorOf(check.lastError());
}
