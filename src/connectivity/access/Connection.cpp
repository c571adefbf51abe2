#include "connectivity/access/Connection.h"

#include "connectivity/access/ConnectionText.h"
#include "connectivity/access/DbError.h"
#include "connectivity/access/Provider.h"
#include "connectivity/access/ProviderRegistry.h"
#include "connectivity/access/Recordset.h"

Connection::Connection() = default;
Connection::~Connection() = default;

Ado::ObjectState Connection::state() const
{
    return m_provider && m_provider->isOpen() ? Ado::adStateOpen : Ado::adStateClosed;
}

void Connection::open(const QString &connectionText, const QString &, const QString &, int)
{
    if (state() != Ado::adStateClosed)
        throw DbError(QStringLiteral("Operation is not allowed when the object is open."));
    if (!connectionText.isEmpty())
        m_connectionString = connectionText;
    const ConnectionText text = ConnectionText::parse(m_connectionString);
    std::unique_ptr<Provider> provider = ProviderRegistry::create(text.provider());
    provider->open(text);   // throws; the connection stays closed
    const std::lock_guard lock(m_providerMutex);
    m_provider = std::move(provider);
}

void Connection::close()
{
    if (!m_provider)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    std::unique_ptr<Provider> provider;
    {
        const std::lock_guard lock(m_providerMutex);
        provider = std::move(m_provider);
    }
    provider->close();
}

void Connection::execute(const QString &commandText, int)
{
    provider().execute(commandText);
}

void Connection::startExecute(const QString &commandText)
{
    m_startRefusal.reset();
    try {
        provider().startExecute(commandText);
    } catch (const DbError &error) {
        m_startRefusal = error;
    }
}

void Connection::startCopy(const QString &copyStatement, const QByteArray &rows)
{
    m_startRefusal.reset();
    try {
        provider().startCopy(copyStatement, rows);
    } catch (const DbError &error) {
        m_startRefusal = error;
    }
}

void Connection::finishExecute()
{
    if (m_startRefusal) {
        const DbError error = *m_startRefusal;
        m_startRefusal.reset();
        throw error;
    }
    provider().finishExecute();
}

std::unique_ptr<RowStream> Connection::stream(const QString &commandText)
{
    return provider().stream(commandText);
}

void Connection::cancelRunning()
{
    const std::lock_guard lock(m_providerMutex);
    if (Provider *provider = m_provider.get())
        provider->cancelRunning();
}

std::unique_ptr<Recordset> Connection::openSchema(Ado::Schema schema)
{
    auto recordset = std::make_unique<Recordset>();
    recordset->openCursor(provider().schema(schema));
    return recordset;
}

Provider &Connection::provider()
{
    if (state() == Ado::adStateClosed)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    return *m_provider;
}

QString Connection::damage() const
{
    return m_provider ? m_provider->damage() : QString();
}
