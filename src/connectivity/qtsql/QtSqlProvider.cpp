#include "connectivity/qtsql/QtSqlProvider.h"

#include "connectivity/access/ProviderRegistry.h"
#include "connectivity/access/SecretMask.h"
#include "connectivity/qtsql/QtSqlCursor.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <atomic>
#include <functional>

namespace {

QString nextConnectionName(const QString &driverName)
{
    static std::atomic<quint64> counter{0};
    return QStringLiteral("tabvault.%1.%2").arg(driverName).arg(++counter);
}

// Drivers answer with several diagnostic records, "[vendor][part]text" each,
// often the same one twice; the user gets each record once, one per line.
QString tidyDiagnostics(const QString &text)
{
    static const QRegularExpression recordStart(QStringLiteral("\\s+(?=\\[)"));
    QStringList records;
    for (const QString &record : text.split(recordStart, Qt::SkipEmptyParts))
        if (!records.contains(record))
            records.append(record);
    return records.join(QLatin1Char('\n'));
}

} // namespace

QtSqlProvider::QtSqlProvider(const QString &driverName, const QString &package)
    : m_driverName(driverName), m_package(package)
{
}

QtSqlProvider::~QtSqlProvider()
{
    release();
}

void QtSqlProvider::open(const ConnectionText &text)
{
    release();
    if (!QSqlDatabase::isDriverAvailable(m_driverName))
        throw DbError(QStringLiteral("The Qt SQL driver %1 is not installed (Debian package %2).")
                              .arg(m_driverName, m_package));
    m_connectionName = nextConnectionName(m_driverName);
    m_database = QSqlDatabase::addDatabase(m_driverName, m_connectionName);
    try {
        configure(m_database, text);
        if (!m_database.open())
            throw errorOf(m_database.lastError());
        afterOpen(m_database);
    } catch (...) {
        release();
        throw;
    }
}

void QtSqlProvider::close()
{
    release();
}

bool QtSqlProvider::isOpen() const
{
    return m_database.isOpen();
}

void QtSqlProvider::execute(const QString &commandText)
{
    requireOpen();
    QSqlQuery statement(m_database);
    statement.setForwardOnly(true);
    if (!statement.exec(commandText))
        throw errorOf(statement.lastError());
}

std::unique_ptr<RowCursor> QtSqlProvider::query(const QString &commandText)
{
    requireOpen();
    QSqlQuery result(m_database);
    result.setForwardOnly(true);
    if (!result.exec(commandText))
        throw errorOf(result.lastError());
    // The cursor may outlive nothing of this object's but its copies.
    return std::make_unique<QtSqlCursor>(std::move(result), errorDescriber());
}

namespace {

class QueryStream : public RowStream
{
public:
    QueryStream(QSqlQuery query, std::function<DbError(const QSqlError &)> describeError)
        : m_query(std::move(query)), m_describeError(std::move(describeError)) {}

    bool fetch(QVariantList &values) override { return QtSqlCursor::readRow(m_query, values, m_describeError); }

private:
    QSqlQuery m_query;
    std::function<DbError(const QSqlError &)> m_describeError;
};

} // namespace

std::unique_ptr<RowStream> QtSqlProvider::stream(const QString &commandText)
{
    requireOpen();
    QSqlQuery result(m_database);
    result.setForwardOnly(true);
    result.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!result.exec(commandText))
        throw errorOf(result.lastError());
    return std::make_unique<QueryStream>(std::move(result), errorDescriber());
}

std::unique_ptr<RowCursor> QtSqlProvider::schema(Ado::Schema)
{
    requireOpen();
    throw DbError(QStringLiteral("Object or provider is not capable of performing requested operation."));
}

int QtSqlProvider::serverTimeout(const ConnectionText &text)
{
    bool number = false;
    const int seconds = text.value(ProviderRegistry::serverTimeoutKey).toInt(&number);
    return number && seconds > 0 ? seconds : ProviderRegistry::defaultServerTimeout;
}

DbError QtSqlProvider::errorOf(const QSqlError &error) const
{
    return describe(error, m_driverName, m_secret);
}

std::function<DbError(const QSqlError &)> QtSqlProvider::errorDescriber() const
{
    return [driver = m_driverName, secret = m_secret](const QSqlError &error) { return describe(error, driver, secret); };
}

QString QtSqlProvider::withoutSecret(QString text) const
{
    return masked(std::move(text), m_secret);
}

DbError QtSqlProvider::describe(const QSqlError &error, const QString &driverName,
                               const std::optional<QString> &secret)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("The %1 driver failed without giving a reason.").arg(driverName);
    text = masked(tidyDiagnostics(text), secret);
    return isConnectionLoss(error.nativeErrorCode()) ? DbError::connectionLost(text) : DbError(text);
}

bool QtSqlProvider::isConnectionLoss(const QString &nativeCode)
{
    // ODBC's SQLSTATE class 08 is the connection's (08S01: the link failed,
    // which a timeout also gives); MySQL's client says 2006 (gone away),
    // 2013 (lost during the statement) or 2055 (lost at the socket).
    static const QStringList mySqlCodes{QStringLiteral("2006"), QStringLiteral("2013"), QStringLiteral("2055")};
    return nativeCode.startsWith(QLatin1String("08")) || mySqlCodes.contains(nativeCode);
}

QString QtSqlProvider::masked(QString text, const std::optional<QString> &secret)
{
    return secret ? SecretMask::apply(std::move(text), *secret) : text;
}

void QtSqlProvider::requireOpen() const
{
    if (!isOpen())
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
}

void QtSqlProvider::release()
{
    if (m_connectionName.isEmpty())
        return;
    m_database.close();
    m_database = QSqlDatabase();   // the last handle must go before the name is removed
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
    m_secret.reset();
    afterClose();
}
