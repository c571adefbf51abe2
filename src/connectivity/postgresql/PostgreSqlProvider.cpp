#include "connectivity/postgresql/PostgreSqlProvider.h"

#include "connectivity/access/BufferedRowCursor.h"
#include "connectivity/postgresql/PostgreSqlRowStream.h"
#include "connectivity/qtsql/ServerAddress.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <libpq-fe.h>

#include <cerrno>
#include <future>
#include <thread>
#include <poll.h>
#include <sys/socket.h>

namespace {

const QString maintenanceDatabase = QStringLiteral("postgres");
// query_canceled: the server stopped the statement at a cancel request.
const QString canceledState = QStringLiteral("57014");

QString libpqText(const char *text)
{
    return QString::fromUtf8(text).trimmed();
}

} // namespace

PostgreSqlProvider::PostgreSqlProvider()
    : QtSqlProvider(QStringLiteral("QPSQL"), QStringLiteral("libqt6sql6-psql"))
{
}

PostgreSqlProvider::~PostgreSqlProvider()
{
    if (m_reading)
        m_reading->detach();
}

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
    m_timeout = serverTimeout(text);
}

void PostgreSqlProvider::afterOpen(QSqlDatabase &)
{
    // The server's notices ("table does not exist, skipping") are no
    // errors; the library would print them on stderr, among the program's
    // own one-line errors.
    PGconn *connection = handle();
    PQsetNoticeProcessor(connection, [](void *, const char *) {}, nullptr);
    // Doubles are read back as the server's text: a role or database that
    // sets fewer digits (extra_float_digits below 1) would round them, and
    // the verification would find values differ that are stored exactly.
    // 3 is the most there is, and gives the shortest exact text.
    PGresult *digits = PQexec(connection, "SET extra_float_digits = 3");
    const bool digitsSet = PQresultStatus(digits) == PGRES_COMMAND_OK;
    const QString why = digitsSet ? QString() : libpqText(PQresultErrorMessage(digits));
    PQclear(digits);
    if (!digitsSet)
        throw DbError(QStringLiteral("The session's extra_float_digits could not be set: ") + why);
    std::shared_ptr<PGcancel> cancel(PQgetCancel(connection), PQfreeCancel);
    const std::lock_guard lock(m_cancelMutex);
    m_cancel = std::move(cancel);
}

void PostgreSqlProvider::cancelRunning()
{
    std::shared_ptr<PGcancel> cancel;
    {
        const std::lock_guard lock(m_cancelMutex);
        cancel = m_cancel;
        m_cancelAsked = true;
    }
    if (!cancel || m_cancelling->exchange(true))
        return;
    // PQcancel returns once the server has taken the request, so that it
    // cannot reach a statement sent after this call (a session that is idle
    // when it comes ignores it). A server that stopped never takes it: the
    // request waits on a thread of its own, and this call a moment at most.
    auto taken = std::make_shared<std::promise<void>>();
    std::future<void> done = taken->get_future();
    std::thread([cancel, cancelling = m_cancelling, taken] {
        char why[256];
        PQcancel(cancel.get(), why, int(sizeof why));
        cancelling->store(false);
        taken->set_value();
    }).detach();
    done.wait_for(std::chrono::seconds(2));
}

void PostgreSqlProvider::useDatabase(const QString &name)
{
    endReading();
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

DbError PostgreSqlProvider::failure(pg_conn *connection, const QString &refusal, const QString &state)
{
    bool cancelAsked = false;
    {
        const std::lock_guard lock(m_cancelMutex);
        cancelAsked = std::exchange(m_cancelAsked, false);
    }
    const QString text = withoutSecret(refusal);
    if (PQstatus(connection) == CONNECTION_BAD)
        return DbError::connectionLost(text);
    if (state == canceledState && cancelAsked)
        return DbError::interrupted(text);
    return DbError(text);
}

void PostgreSqlProvider::awaitAnswer(pg_conn *connection)
{
    const auto deadline = m_startedAt + std::chrono::seconds(m_timeout);
    while (PQisBusy(connection)) {
        const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd answer{PQsocket(connection), POLLIN, 0};
        const int ready = ::poll(&answer, 1, int(std::max<qint64>(left.count(), 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            // Given up: a late answer must never be read as the next statement's.
            ::shutdown(PQsocket(connection), SHUT_RDWR);
            m_started = false;
            throw DbError::connectionLost(QStringLiteral("the server did not answer within %1 seconds").arg(m_timeout));
        }
        if (ready < 0 || PQconsumeInput(connection) != 1)
            return;   // PQgetResult then tells what went wrong
    }
}

void PostgreSqlProvider::execute(const QString &commandText)
{
    startExecute(commandText);
    finishExecute();
}

void PostgreSqlProvider::startExecute(const QString &commandText)
{
    endReading();
    finishExecute();
    send(handle(), commandText);
}

void PostgreSqlProvider::send(pg_conn *connection, const QString &commandText)
{
    // No parameters, text results: the extended protocol's parse refuses a
    // text of more than one statement ("cannot insert multiple commands
    // into a prepared statement").
    if (PQsendQueryParams(connection, commandText.toUtf8().constData(), 0, nullptr, nullptr, nullptr, nullptr, 0)
        != 1)
        throw failure(connection, libpqText(PQerrorMessage(connection)), QString());
    const std::lock_guard lock(m_cancelMutex);
    m_started = true;
    m_startedAt = std::chrono::steady_clock::now();
    m_cancelAsked = false;
}

std::unique_ptr<RowCursor> PostgreSqlProvider::query(const QString &commandText)
{
    // A cursor knows its row count before the first fetch: the answer is
    // read whole, as the small answers of queries are.
    const std::unique_ptr<RowStream> rows = stream(commandText);
    auto &read = static_cast<PostgreSqlRowStream &>(*rows);
    return std::make_unique<BufferedRowCursor>(read.columns(), read);
}

std::unique_ptr<RowStream> PostgreSqlProvider::stream(const QString &commandText)
{
    endReading();
    finishExecute();
    PGconn *connection = handle();
    send(connection, commandText);
    if (PQsetSingleRowMode(connection) != 1)
        throw DbError(QStringLiteral("The PostgreSQL client library would not read the rows one by one."));
    m_started = false;   // the stream reads the results
    auto next = [this] { return nextResult(handle()); };
    auto refusal = [this](const PGresult *result) {
        PGconn *session = handle();
        QString text = libpqText(PQresultErrorMessage(result));
        if (text.isEmpty())
            text = libpqText(PQerrorMessage(session));
        return failure(session, text, QString::fromUtf8(PQresultErrorField(result, PG_DIAG_SQLSTATE)));
    };
    auto rows = std::make_unique<PostgreSqlRowStream>(std::move(next), std::move(refusal));
    m_reading = rows.get();
    rows->setEndHandler([this, stream = rows.get()] {
        if (m_reading == stream)
            m_reading = nullptr;
    });
    return rows;
}

void PostgreSqlProvider::endReading()
{
    if (PostgreSqlRowStream *reading = std::exchange(m_reading, nullptr))
        reading->abandon();
}

pg_result *PostgreSqlProvider::nextResult(pg_conn *connection)
{
    awaitAnswer(connection);
    PGresult *result = PQgetResult(connection);
    m_startedAt = std::chrono::steady_clock::now();
    return result;
}

void PostgreSqlProvider::startCopy(const QString &copyStatement, const QByteArray &rows)
{
    startExecute(copyStatement);
    PGconn *connection = handle();
    // The copy may wait for its table (locked by another session) before
    // it takes any row.
    awaitAnswer(connection);
    PGresult *start = PQgetResult(connection);
    const ExecStatusType status = PQresultStatus(start);
    const QString refusal = libpqText(PQresultErrorMessage(start));
    const QString state = QString::fromUtf8(PQresultErrorField(start, PG_DIAG_SQLSTATE));
    PQclear(start);
    if (status != PGRES_COPY_IN) {
        // A refusal of the statement itself ends the exchange; anything else
        // the server sent is read off so that the connection is usable again.
        m_started = false;
        while (PGresult *rest = PQgetResult(connection))
            PQclear(rest);
        throw failure(connection, refusal.isEmpty() ? libpqText(PQerrorMessage(connection)) : refusal, state);
    }
    // The server answers a refused row only at the end: all data is sent.
    if (PQputCopyData(connection, rows.constData(), int(rows.size())) != 1
        || PQputCopyEnd(connection, nullptr) != 1) {
        finishExecute();   // reads the refusal, if the server gave one
        throw failure(connection, libpqText(PQerrorMessage(connection)), QString());
    }
    // The answer is due within the time limit of the last row's sending.
    m_startedAt = std::chrono::steady_clock::now();
}

void PostgreSqlProvider::finishExecute()
{
    if (!m_started)
        return;
    PGconn *connection = handle();
    m_started = false;
    QString refusal;
    QString state;
    // Every result is read, so that the connection is free for what follows.
    while (PGresult *result = nextResult(connection)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && refusal.isEmpty()) {
            refusal = libpqText(PQresultErrorMessage(result));
            state = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_SQLSTATE));
            if (refusal.isEmpty())
                refusal = QStringLiteral("The PostgreSQL server refused the statement without giving a reason.");
        }
        PQclear(result);
        // A connection libpq has lost gives no end of results.
        if (PQstatus(connection) == CONNECTION_BAD)
            break;
    }
    if (refusal.isEmpty() && PQstatus(connection) == CONNECTION_BAD)
        refusal = libpqText(PQerrorMessage(connection));
    if (!refusal.isEmpty())
        throw failure(connection, refusal, state);
}
