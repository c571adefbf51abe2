#include "connectivity/postgresql/PostgreSqlProvider.h"

#include "connectivity/qtsql/ServerAddress.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <libpq-fe.h>

namespace {

const QString maintenanceDatabase = QStringLiteral("postgres");

QString libpqText(const char *text)
{
    return QString::fromUtf8(text).trimmed();
}

} // namespace

PostgreSqlProvider::PostgreSqlProvider()
    : QtSqlProvider(QStringLiteral("QPSQL"), QStringLiteral("libqt6sql6-psql"))
{
}

PostgreSqlProvider::~PostgreSqlProvider() = default;

void PostgreSqlProvider::configure(QSqlDatabase &database, const ConnectionText &text)
{
    const ServerAddress address = ServerAddress::parse(text.value(QStringLiteral("Data Source")));
    // Qt's driver hands libpq the password quoted inside its connection
    // string, so libpq never takes a piece of it for a word to complain
    // about ("missing \"=\" after ..."), and no text of libpq's or the
    // server's holds it: they are shown as written.
    const QString password = text.value(QStringLiteral("Password"));
    database.setHostName(address.tcpHost());
    database.setPort(address.port().value_or(5432));
    database.setUserName(text.value(QStringLiteral("User ID")));
    database.setPassword(password);
    database.setDatabaseName(maintenanceDatabase);
    database.setConnectOptions(QStringLiteral("connect_timeout=30"));
}

void PostgreSqlProvider::afterOpen(QSqlDatabase &)
{
    // The server's notices ("table does not exist, skipping") are no
    // errors; the library would print them on stderr, among the program's
    // own one-line errors.
    PQsetNoticeProcessor(handle(), [](void *, const char *) {}, nullptr);
}

void PostgreSqlProvider::useDatabase(const QString &name)
{
    finishExecute();
    QSqlDatabase &connection = database();
    const QString previous = connection.databaseName();
    // Already there: the session stays, and with it what it holds (a lock
    // on the database would otherwise be let go and taken again by a new
    // session while the old one is still ending).
    if (previous == name && connection.isOpen())
        return;
    connection.close();
    connection.setDatabaseName(name);
    if (!connection.open()) {
        const DbError error = errorOf(connection.lastError());
        connection.setDatabaseName(previous);
        throw error;
    }
    afterOpen(connection);
}

pg_conn *PostgreSqlProvider::handle()
{
    const QVariant handle = isOpen() ? database().driver()->handle() : QVariant();
    // The driver's type is PGconn*, named after the struct PGconn stands for.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    return *static_cast<PGconn *const *>(handle.data());
}

DbError PostgreSqlProvider::connectionError(pg_conn *connection) const
{
    QString text = libpqText(PQerrorMessage(connection));
    if (text.isEmpty())
        text = QStringLiteral("The PostgreSQL server failed without giving a reason.");
    return DbError(withoutSecret(text));
}

void PostgreSqlProvider::startExecute(const QString &commandText)
{
    finishExecute();
    PGconn *connection = handle();
    if (PQsendQuery(connection, commandText.toUtf8().constData()) != 1)
        throw connectionError(connection);
    m_started = true;
}

void PostgreSqlProvider::startCopy(const QString &copyStatement, const QByteArray &rows)
{
    finishExecute();
    PGconn *connection = handle();
    PGresult *start = PQexec(connection, copyStatement.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(start);
    const QString refusal = libpqText(PQresultErrorMessage(start));
    PQclear(start);
    if (status != PGRES_COPY_IN) {
        // A refusal of the statement itself ends the exchange; anything else
        // the server sent is read off so that the connection is usable again.
        while (PGresult *rest = PQgetResult(connection))
            PQclear(rest);
        throw DbError(withoutSecret(refusal.isEmpty() ? libpqText(PQerrorMessage(connection)) : refusal));
    }
    m_started = true;
    // The server answers a refused row only at the end: all data is sent.
    if (PQputCopyData(connection, rows.constData(), int(rows.size())) != 1
        || PQputCopyEnd(connection, nullptr) != 1) {
        finishExecute();   // reads the refusal, if the server gave one
        throw connectionError(connection);
    }
}

void PostgreSqlProvider::finishExecute()
{
    if (!m_started)
        return;
    m_started = false;
    PGconn *connection = handle();
    QString refusal;
    // Every result is read, so that the connection is free for what follows.
    while (PGresult *result = PQgetResult(connection)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && refusal.isEmpty()) {
            refusal = libpqText(PQresultErrorMessage(result));
            if (refusal.isEmpty())
                refusal = QStringLiteral("The PostgreSQL server refused the statement without giving a reason.");
        }
        PQclear(result);
    }
    if (!refusal.isEmpty())
        throw DbError(withoutSecret(refusal));
}
