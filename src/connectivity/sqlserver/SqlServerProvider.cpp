#include "connectivity/sqlserver/SqlServerProvider.h"

#include "connectivity/qtsql/ServerAddress.h"
#include "connectivity/access/BufferedRowCursor.h"
#include "connectivity/sqlserver/OdbcLogin.h"
#include "connectivity/sqlserver/OdbcRowStream.h"
#include "connectivity/sqlserver/OdbcStatement.h"
#include "connectivity/sqlserver/RunningStatement.h"
#include "connectivity/sqlserver/SqlServerOdbcDriver.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

namespace {

// Qt's driver opens its environment for ODBC 2, whose drivers give the
// older SQLSTATEs (S1T00 where ODBC 3 says HYT00); both forms are read.
const QStringList timeoutStates{QStringLiteral("HYT00"), QStringLiteral("HYT01"), QStringLiteral("S1T00")};
const QStringList cancelStates{QStringLiteral("HY008"), QStringLiteral("S1008")};
// A server that takes the connection and then says nothing must not hold
// the window for ever.
constexpr int loginTimeoutSeconds = 30;

} // namespace

SqlServerProvider::SqlServerProvider()
    : QtSqlProvider(QStringLiteral("QODBC"), QStringLiteral("libqt6sql6-odbc")),
      m_running(std::make_shared<RunningStatement>())
{
}

SqlServerProvider::~SqlServerProvider() = default;

QString SqlServerProvider::odbcConnectionString(const ConnectionText &text)
{
    const ServerAddress address = ServerAddress::parse(text.value(QStringLiteral("Data Source")));
    return SqlServerOdbcDriver::find().connectionString(address.tcpHost(), address.port(),
                                                        text.value(QStringLiteral("User ID")),
                                                        text.value(QStringLiteral("Password")),
                                                        serverTimeout(text));
}

void SqlServerProvider::configure(QSqlDatabase &database, const ConnectionText &text)
{
    setSecret(text.value(QStringLiteral("Password")));
    m_timeout = serverTimeout(text);
    // The credentials travel inside the connection string, quoted there:
    // Qt's driver would append a user name and password given to it apart
    // without any quoting.
    const QString connectionString = odbcConnectionString(text);
    // The login is tried on our own handles first, so that a refusal reaches
    // the user with the server's reason, and Qt's driver never repeats it.
    if (const std::optional<QString> refusal = OdbcLogin::attempt(connectionString, loginTimeoutSeconds))
        throw DbError(withoutSecret(*refusal));
    database.setDatabaseName(connectionString);
    database.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(loginTimeoutSeconds));
}

void *SqlServerProvider::connectionHandle()
{
    const QVariant handle = isOpen() ? database().driver()->handle() : QVariant();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<void *>())
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    return *static_cast<void *const *>(handle.constData());
}

void SqlServerProvider::execute(const QString &commandText)
{
    OdbcStatement statement(connectionHandle());
    statement.setTimeout(m_timeout);
    RunningStatement::Publication published(*m_running, statement);
    const bool ran = statement.run(commandText);
    const bool cancelAsked = published.withdraw();
    if (!ran)
        throw failureOf(statement.diagnostics(), cancelAsked, m_timeout, errorDescriber());
}

std::unique_ptr<OdbcRowStream> SqlServerProvider::openStream(const QString &commandText)
{
    auto statement = std::make_unique<OdbcStatement>(connectionHandle());
    statement->setTimeout(m_timeout);
    // The stream may outlive this object's call: it keeps copies of what it needs.
    OdbcRowStream::Failure failure = [timeout = m_timeout, describe = errorDescriber()](
                                             const QList<OdbcDiagnostic> &records, bool cancelAsked) {
        return failureOf(records, cancelAsked, timeout, describe);
    };
    return std::make_unique<OdbcRowStream>(std::move(statement), m_running, std::move(failure), commandText);
}

std::unique_ptr<RowStream> SqlServerProvider::stream(const QString &commandText)
{
    return openStream(commandText);
}

std::unique_ptr<RowCursor> SqlServerProvider::query(const QString &commandText)
{
    const std::unique_ptr<OdbcRowStream> rows = openStream(commandText);
    return std::make_unique<BufferedRowCursor>(rows->columns(), *rows);
}

DbError SqlServerProvider::failureOf(const QList<OdbcDiagnostic> &records, bool cancelAsked, int timeout,
                                     const std::function<DbError(const QSqlError &)> &describe)
{
    QStringList texts;
    QString lastState;
    bool timedOut = false;
    bool cancelled = false;
    for (const OdbcDiagnostic &record : records) {
        texts.append(record.text);
        lastState = record.state;
        timedOut = timedOut || timeoutStates.contains(record.state);
        cancelled = cancelled || cancelStates.contains(record.state);
    }
    // A cancel that came as the statement ended may have cleared its diagnostics.
    if (texts.isEmpty() && cancelAsked)
        return DbError::interrupted(QStringLiteral("The statement was cancelled."));
    const DbError error = describe(QSqlError(QString(), texts.join(QLatin1Char(' ')), QSqlError::StatementError, lastState));
    if (timedOut)
        return DbError::connectionLost(
                QStringLiteral("the server did not answer within %1 seconds: %2").arg(timeout).arg(error.description()));
    if (cancelled && cancelAsked)
        return DbError::interrupted(error.description());
    return error;
}

void SqlServerProvider::cancelRunning()
{
    m_running->cancel();
}
