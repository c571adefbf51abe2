#include "connectivity/sqlserver/SqlServerProvider.h"

#include "connectivity/qtsql/ServerAddress.h"
#include "connectivity/sqlserver/OdbcLogin.h"
#include "connectivity/sqlserver/OdbcStatement.h"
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
    : QtSqlProvider(QStringLiteral("QODBC"), QStringLiteral("libqt6sql6-odbc"))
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
    {
        const std::lock_guard lock(m_runningMutex);
        m_running = &statement;
        m_cancelAsked = false;
    }
    const bool ran = statement.run(commandText);
    bool cancelAsked = false;
    {
        const std::lock_guard lock(m_runningMutex);
        m_running = nullptr;
        cancelAsked = m_cancelAsked;
    }
    if (ran)
        return;

    QStringList texts;
    QString lastState;
    bool timedOut = false;
    bool cancelled = false;
    for (const OdbcStatement::Diagnostic &diagnostic : statement.diagnostics()) {
        texts.append(diagnostic.text);
        lastState = diagnostic.state;
        timedOut = timedOut || timeoutStates.contains(diagnostic.state);
        cancelled = cancelled || cancelStates.contains(diagnostic.state);
    }
    // A cancel that came as the statement ended may have cleared its diagnostics.
    if (texts.isEmpty() && cancelAsked)
        throw DbError::interrupted(QStringLiteral("The statement was cancelled."));
    const DbError error = errorOf(QSqlError(QString(), texts.join(QLatin1Char(' ')), QSqlError::StatementError, lastState));
    if (timedOut)
        throw DbError::connectionLost(
                QStringLiteral("the server did not answer within %1 seconds: %2").arg(m_timeout).arg(error.description()));
    if (cancelled && cancelAsked)
        throw DbError::interrupted(error.description());
    throw error;
}

void SqlServerProvider::cancelRunning()
{
    const std::lock_guard lock(m_runningMutex);
    if (!m_running)
        return;
    m_cancelAsked = true;
    m_running->cancel();
}
