// The provider "SQLite": a SQLite database file through Qt's SQLite driver.
// "Data Source" is the file's path; the file is created when missing. A file
// that exists and is not a SQLite database is refused before the driver
// touches it, so that a mistyped path (the Access file itself) is never
// written to. The file is the one database: useDatabase() keeps it.
//
// Each execute() is one statement: the driver runs the first statement of a
// text, so nothing can ride along after it; a statement sent ahead is refused
// whole when its text holds more than one. Statements sent ahead run in a
// thread of their own (SqliteStatementWorker) while the caller goes on.
//
// One run at a time converts into a file: useDatabase(), which the run calls
// before its first table, takes an exclusive advisory lock (flock) on the
// file for as long as the connection is open, and a second run is refused
// there, as a second run into a server's database is. The lock is flock's,
// which SQLite's own POSIX locks never meet; its descriptor is closed only
// while SQLite holds none, since closing any descriptor of the file would
// drop those.
#pragma once

#include "connectivity/qtsql/QtSqlProvider.h"

#include <memory>

class SqliteStatementWorker;
struct sqlite3;

class SqliteProvider : public QtSqlProvider
{
public:
    SqliteProvider();
    ~SqliteProvider() override;

    bool acceptsRowBatches() const override { return true; }
    // Locks the file for the run; throws DbError when another run holds it.
    void useDatabase(const QString &) override;
    void execute(const QString &commandText) override;
    std::unique_ptr<RowCursor> query(const QString &commandText) override;
    void startExecute(const QString &commandText) override;
    void finishExecute() override;

    // Throws DbError unless path is missing, empty, or a SQLite database.
    static void checkDatabaseFile(const QString &path);

protected:
    void configure(QSqlDatabase &database, const ConnectionText &text) override;
    void afterOpen(QSqlDatabase &database) override;
    void afterClose() override;

private:
    // The library's handle of the open connection; throws DbError when closed.
    sqlite3 *handle();
    bool inTransaction();
    void refuseAfterLostTransaction(const QString &commandText);
    // The error of a refused statement, saying so when it took the whole
    // transaction with it.
    DbError refusal(const QString &text, bool wasInTransaction);

    std::unique_ptr<SqliteStatementWorker> m_worker;   // made at the first statement sent ahead
    QString m_path;       // the database file's
    int m_runLock = -1;   // the descriptor holding the run's lock
    bool m_startedInTransaction = false;
    bool m_transactionLost = false;   // until the commit of the lost transaction
};
