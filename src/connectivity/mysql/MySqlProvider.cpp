#include "connectivity/mysql/MySqlProvider.h"

#include "connectivity/qtsql/ServerAddress.h"

#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <errmsg.h>
#include <mysql.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <poll.h>
#include <sys/socket.h>

namespace {

const QString utf8mb4 = QStringLiteral("utf8mb4");

// Notes that tell of a value stored otherwise than it was sent, such as
// 1265 for a decimal rounded to its column: data truncated (1265), out of
// range (1264), an incorrect value (1292, 1366), too long (1406), a Null
// where none may be (1048), a row with too few or too many values (1261,
// 1262, 1263). Other notes (a table that was not there to drop, an index
// that duplicates another) change no value.
const QSet<int> valueChangingNotes{1048, 1261, 1262, 1263, 1264, 1265, 1292, 1366, 1406};

// How long a cancel waits for the server to take its login and its KILL.
constexpr unsigned int cancelSeconds = 1;

const QString givenUp = QStringLiteral("the server did not answer the cancel within a second, so the session was given up");

} // namespace

MySqlProvider::MySqlProvider()
    : QtSqlProvider(QStringLiteral("QMYSQL"), QStringLiteral("libqt6sql6-mysql"))
{
}

MySqlProvider::~MySqlProvider() = default;

void MySqlProvider::configure(QSqlDatabase &database, const ConnectionText &text)
{
    const ServerAddress address = ServerAddress::parse(text.value(QStringLiteral("Data Source")));
    // The client library takes the password apart from any text, and neither
    // its texts nor the server's ever hold it ("Access denied for user 'sa'@'h'
    // (using password: YES)"): they are shown as written, since masking a
    // word of theirs that happened to be the password would give it away.
    const QString password = text.value(QStringLiteral("Password"));
    database.setHostName(address.tcpHost());
    database.setPort(address.port().value_or(3306));
    database.setUserName(text.value(QStringLiteral("User ID")));
    m_host = address.tcpHost().toUtf8();
    m_port = address.port().value_or(3306);
    m_user = text.value(QStringLiteral("User ID")).toUtf8();
    m_password = password.toUtf8();
    database.setPassword(password);
    // A server that stops answering for the connection's time limit (a
    // minute unless the connection text says otherwise) is taken as gone,
    // so that a run (and the wizard, which waits on it) is never held longer.
    // The login too: a run opens further sessions while it copies rows, and
    // one of them waiting half a minute for a stopped server's greeting held
    // the whole run that long.
    m_timeout = serverTimeout(text);
    const QString limit = QString::number(m_timeout);
    database.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;MYSQL_OPT_WRITE_TIMEOUT=%2")
                                       .arg(std::min(m_timeout, 30))
                                       .arg(limit));
}

MYSQL *MySqlProvider::handle()
{
    if (m_givenUp)
        throw DbError::connectionLost(givenUp);
    return openHandle();
}

MYSQL *MySqlProvider::openHandle()
{
    const QVariant handle = isOpen() ? database().driver()->handle() : QVariant();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<MYSQL *>())
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    return *static_cast<MYSQL *const *>(handle.data());
}

void MySqlProvider::startExecute(const QString &commandText)
{
    MYSQL *mysql = handle();
    const QByteArray statement = commandText.toUtf8();
    if (mysql_send_query(mysql, statement.constData(), (unsigned long)statement.size()) != 0)
        throw clientError(mysql);
    m_started = true;
    m_startedAt = std::chrono::steady_clock::now();
}

bool MySqlProvider::answersBefore(int socket, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd answer{socket, POLLIN, 0};
        const int ready = ::poll(&answer, 1, int(std::max<qint64>(left.count(), 0)));
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            return true;   // the read itself then says what is wrong
    }
}

void MySqlProvider::finishExecute()
{
    if (!m_started)
        return;
    m_started = false;
    MYSQL *mysql = handle();
    // The client library's read timeout counts from the read, which may come
    // long after the statement went when several sessions wait in turn: the
    // limit counts from the sending, so that a server that stopped holds the
    // run no longer than the limit, however many sessions it leaves waiting.
    const int socket = int(mysql_get_socket(mysql));
    if (socket >= 0 && !answersBefore(socket, m_startedAt + std::chrono::seconds(m_timeout))) {
        // Given up: a late answer must never be read as the next statement's.
        ::shutdown(socket, SHUT_RDWR);
        throw DbError::connectionLost(QStringLiteral("the server did not answer within %1 seconds").arg(m_timeout));
    }
    if (mysql_read_query_result(mysql) != 0)
        throw clientError(mysql);
    // An answer read before a cancel gave the session up is still the
    // server's word on the statement.
    // A statement that answers with rows: they are released unread, as execute() does.
    if (mysql_field_count(mysql) != 0) {
        if (MYSQL_RES *rows = mysql_store_result(mysql))
            mysql_free_result(rows);
    }
    throwOnWarnings();
}

void MySqlProvider::cancelRunning()
{
    if (m_threadId == 0 || m_givenUp)
        return;
    bool delivered = false;
    if (MYSQL *killer = mysql_init(nullptr)) {
        // The library counts these in whole seconds; the login's greeting is
        // held to the connect limit, the KILL's answer to the read limit.
        mysql_options(killer, MYSQL_OPT_CONNECT_TIMEOUT, &cancelSeconds);
        mysql_options(killer, MYSQL_OPT_READ_TIMEOUT, &cancelSeconds);
        mysql_options(killer, MYSQL_OPT_WRITE_TIMEOUT, &cancelSeconds);
        if (mysql_real_connect(killer, m_host.constData(), m_user.constData(), m_password.constData(), nullptr, m_port,
                               nullptr, 0)) {
            const QByteArray kill = "KILL QUERY " + QByteArray::number(qulonglong(m_threadId));
            // Unknown thread (1094): the session's thread has already ended,
            // so nothing of it runs any more.
            delivered = mysql_query(killer, kill.constData()) == 0 || mysql_errno(killer) == 1094;
        }
        mysql_close(killer);
    }
    if (delivered || m_socket < 0)
        return;
    // The caller holds the connection open for this call (it is not closed
    // under a cancel), so the socket is still this session's.
    m_givenUp = true;
    ::shutdown(m_socket, SHUT_RDWR);
}

DbError MySqlProvider::clientError(st_mysql *mysql) const
{
    if (m_givenUp)
        return DbError::connectionLost(givenUp);
    const QString text = withoutSecret(QString::fromUtf8(mysql_error(mysql)));
    const unsigned int code = mysql_errno(mysql);
    if (code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST || code == CR_SERVER_LOST_EXTENDED)
        return DbError::connectionLost(text);
    // ER_QUERY_INTERRUPTED: stopped by cancelRunning().
    return code == 1317 ? DbError::interrupted(text) : DbError(text);
}

void MySqlProvider::execute(const QString &commandText)
{
    handle();   // nothing is sent on a session a cancel gave up
    QtSqlProvider::execute(commandText);
    throwOnWarnings();
}

void MySqlProvider::throwOnWarnings()
{
    MYSQL *mysql = openHandle();
    if (mysql_warning_count(mysql) == 0)
        return;
    if (mysql_query(mysql, "SHOW WARNINGS") != 0)
        throw clientError(mysql);
    MYSQL_RES *rows = mysql_store_result(mysql);
    if (!rows)
        throw DbError(withoutSecret(QString::fromUtf8(mysql_error(mysql))));
    QString first;
    int warnings = 0;
    while (MYSQL_ROW row = mysql_fetch_row(rows)) {
        const QString level = QString::fromUtf8(row[0] ? row[0] : "");
        const int code = QByteArray(row[1] ? row[1] : "").toInt();
        if (level.compare(QLatin1String("Note"), Qt::CaseInsensitive) == 0 && !valueChangingNotes.contains(code))
            continue;
        if (warnings++ == 0)
            first = QStringLiteral("%1 %2: %3").arg(level, QString::fromUtf8(row[1] ? row[1] : ""),
                                                    QString::fromUtf8(row[2] ? row[2] : ""));
    }
    mysql_free_result(rows);
    if (warnings > 0)
        throw DbError::landedChanged(
                withoutSecret(QStringLiteral("the server changed what it was sent (%1 warnings), first: %2")
                                      .arg(warnings)
                                      .arg(first)));
}

namespace {

// The character set number the client library gives a binary column.
constexpr unsigned int binaryCharset = 63;

class UnbufferedStream : public RowStream
{
public:
    UnbufferedStream(MYSQL *mysql, MYSQL_RES *result, std::function<QString(QString)> withoutSecret)
        : m_mysql(mysql), m_result(result), m_withoutSecret(std::move(withoutSecret))
    {
        const unsigned int count = mysql_num_fields(result);
        const MYSQL_FIELD *fields = mysql_fetch_fields(result);
        for (unsigned int i = 0; i < count; ++i)
            m_binary.append(fields[i].charsetnr == binaryCharset);
    }
    ~UnbufferedStream() override { mysql_free_result(m_result); }   // reads what is left of the answer

    bool fetch(QVariantList &values) override
    {
        const MYSQL_ROW row = mysql_fetch_row(m_result);
        if (!row) {
            if (mysql_errno(m_mysql) != 0)
                throw DbError(m_withoutSecret(QString::fromUtf8(mysql_error(m_mysql))));
            return false;
        }
        const unsigned long *lengths = mysql_fetch_lengths(m_result);
        values.clear();
        values.reserve(m_binary.size());
        for (qsizetype i = 0; i < m_binary.size(); ++i) {
            if (!row[i])
                values.append(QVariant());
            else if (m_binary[i])
                values.append(QByteArray(row[i], qsizetype(lengths[i])));
            else
                values.append(QString::fromUtf8(row[i], qsizetype(lengths[i])));
        }
        return true;
    }

private:
    MYSQL *m_mysql;
    MYSQL_RES *m_result;
    std::function<QString(QString)> m_withoutSecret;
    QList<bool> m_binary;
};

} // namespace

std::unique_ptr<RowStream> MySqlProvider::stream(const QString &commandText)
{
    MYSQL *mysql = handle();
    const QByteArray statement = commandText.toUtf8();
    if (mysql_real_query(mysql, statement.constData(), (unsigned long)statement.size()) != 0)
        throw DbError(withoutSecret(QString::fromUtf8(mysql_error(mysql))));
    MYSQL_RES *result = mysql_use_result(mysql);
    if (!result)
        throw DbError(mysql_field_count(mysql) == 0 ? QStringLiteral("The statement gives no rows to read.")
                                                    : withoutSecret(QString::fromUtf8(mysql_error(mysql))));
    return std::make_unique<UnbufferedStream>(mysql, result, [this](QString text) { return withoutSecret(std::move(text)); });
}

void MySqlProvider::afterOpen(QSqlDatabase &database)
{
    // Qt's driver asks for several statements per text; one text is one
    // statement here, so that nothing can ride along after it and a refused
    // second part cannot pass for success.
    const QVariant handle = database.driver()->handle();
    MYSQL *mysql = handle.isValid() && handle.metaType() == QMetaType::fromType<MYSQL *>()
            ? *static_cast<MYSQL *const *>(handle.data())
            : nullptr;
    if (mysql) {
        m_threadId = mysql_thread_id(mysql);
        m_socket = int(mysql_get_socket(mysql));
    }
    if (!mysql)
        throw DbError(QStringLiteral("The MySQL driver gives no connection handle."));
    // A server that stops answering here has been lost, not refused.
    if (mysql_set_server_option(mysql, MYSQL_OPTION_MULTI_STATEMENTS_OFF) != 0)
        throw clientError(mysql);

    // Qt's driver chooses utf8mb4 where the client library knows it; a server
    // that still answers in another character set is told once more.
    QSqlQuery check(database);
    check.setForwardOnly(true);
    const bool known = check.exec(QStringLiteral(
            "SELECT @@character_set_client, @@character_set_connection, @@character_set_results"));
    bool all = known && check.next();
    for (int i = 0; all && i < 3; ++i)
        all = check.value(i).toString() == utf8mb4;
    check.finish();
    if (all)
        return;
    QSqlQuery setNames(database);
    if (!setNames.exec(QStringLiteral("SET NAMES utf8mb4")))
        throw errorOf(setNames.lastError());
}
