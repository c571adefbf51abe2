#include "connectivity/sqlite/SqliteProvider.h"

#include "connectivity/sqlite/SqliteStatementWorker.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString lostTransactionText =
        QStringLiteral("SQLite rolled back the transaction holding this table's rows: none of the rows sent in it "
                       "is in the file, neither before this statement nor after it");

// The first 16 bytes of every SQLite 3 database file.
const QByteArray sqliteHeader("SQLite format 3\0", 16);

} // namespace

SqliteProvider::SqliteProvider()
    : QtSqlProvider(QStringLiteral("QSQLITE"), QStringLiteral("libqt6sql6-sqlite"))
{
}

SqliteProvider::~SqliteProvider()
{
    // The thread may hold the connection: it ends before the connection does,
    // and the connection before the run's lock.
    m_worker.reset();
    close();
}

void SqliteProvider::useDatabase(const QString &)
{
    if (m_runLock >= 0)
        return;
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No file to lock: the database is in memory.
        if (errno == ENOENT)
            return;
        throw DbError(QStringLiteral("'%1' cannot be locked for the run: %2")
                              .arg(m_path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);   // no statement is open, so SQLite holds no lock to lose
        if (error == EWOULDBLOCK)
            throw DbError(QStringLiteral("another run is converting into the database '%1' now; a second one would "
                                         "mix its rows into the first one's. Wait for it to end.")
                                  .arg(m_path));
        throw DbError(QStringLiteral("'%1' cannot be locked for the run: %2")
                              .arg(m_path, QString::fromLocal8Bit(std::strerror(error))));
    }
    m_runLock = fd;
}

void SqliteProvider::afterClose()
{
    if (m_runLock >= 0)
        ::close(m_runLock);
    m_runLock = -1;
}

sqlite3 *SqliteProvider::handle()
{
    const QVariant handle = isOpen() ? database().driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    return *static_cast<sqlite3 *const *>(handle.data());
}

bool SqliteProvider::inTransaction()
{
    return sqlite3_get_autocommit(handle()) == 0;
}

void SqliteProvider::refuseAfterLostTransaction(const QString &commandText)
{
    if (!m_transactionLost)
        return;
    // The commit that would have closed the lost transaction ends the state.
    if (commandText.trimmed().startsWith(QLatin1String("COMMIT"), Qt::CaseInsensitive))
        m_transactionLost = false;
    throw DbError(lostTransactionText);
}

DbError SqliteProvider::refusal(const QString &text, bool wasInTransaction)
{
    // A full disk, an I/O error or a lack of memory can make SQLite roll
    // back the whole transaction, not only the statement: the rows sent
    // since it began are gone, though each was accepted. That is said, and
    // every later statement of the transaction is refused, so that no row of
    // it lands half-way.
    if (wasInTransaction && !inTransaction()) {
        m_transactionLost = true;
        return DbError(withoutSecret(text) + QStringLiteral(" — ") + lostTransactionText);
    }
    return DbError(withoutSecret(text));
}

void SqliteProvider::execute(const QString &commandText)
{
    finishExecute();
    refuseAfterLostTransaction(commandText);
    const bool wasInTransaction = inTransaction();
    try {
        QtSqlProvider::execute(commandText);
    } catch (const DbError &error) {
        throw refusal(error.description(), wasInTransaction);
    }
}

std::unique_ptr<RowCursor> SqliteProvider::query(const QString &commandText)
{
    finishExecute();
    return QtSqlProvider::query(commandText);
}

void SqliteProvider::startExecute(const QString &commandText)
{
    finishExecute();
    refuseAfterLostTransaction(commandText);
    sqlite3 *connection = handle();
    m_startedInTransaction = inTransaction();
    if (!m_worker)
        m_worker = std::make_unique<SqliteStatementWorker>();
    m_worker->start(connection, commandText);
}

void SqliteProvider::finishExecute()
{
    if (!m_worker)
        return;
    if (const std::optional<QString> refused = m_worker->finish())
        throw refusal(*refused, m_startedInTransaction);
}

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
    m_path = path;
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
