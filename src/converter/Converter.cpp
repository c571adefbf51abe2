#include "converter/Converter.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/DbError.h"
#include "connectivity/access/Provider.h"
#include "connectivity/access/ProviderRegistry.h"
#include "connectivity/access/ConnectionText.h"
#include "connectivity/access/Recordset.h"
#include "connectivity/access/SecretMask.h"
#include "connectivity/access/SourceQuery.h"
#include "engine/design/DesignCatalogue.h"
#include "engine/core/EventPump.h"
#include "converter/MessagePresenter.h"
#include "converter/RowSessions.h"
#include "engine/dialect/SqlDialect.h"
#include "engine/core/StepRunner.h"
#include "engine/dialect/DestinationNames.h"
#include "engine/TableConverter.h"
#include "engine/verify/TableVerifier.h"

Converter::Converter(MessagePresenter &messages, EventPump &pump)
    : m_sourceConn(std::make_shared<Connection>()),
      m_destConn(std::make_shared<Connection>()),
      m_messages(messages),
      m_pump(pump),
      m_rowSessions(std::make_unique<RowSessions>()),
      m_destinationNames(std::make_shared<DestinationNames>())
{
}

Converter::~Converter()
{
    m_rowSessions->close();
    if (m_sourceConn->state() != Ado::adStateClosed)
        m_sourceConn->close();
    if (m_destConn->state() != Ado::adStateClosed)
        m_destConn->close();
}

const SqlDialect &Converter::dialect() const
{
    const SqlDialect &plain = SqlDialect::of(m_destinationKind, m_keepNameCase ? SqlDialect::NameCase::AsInSource
                                                                              : SqlDialect::NameCase::Lower);
    if (!m_runDialect || m_runDialectOf != &plain) {
        m_runDialect = std::make_unique<SqlDialect>(plain.withNames(m_destinationNames));
        m_runDialectOf = &plain;
    }
    return *m_runDialect;
}

void Converter::prepareDestinationNames()
{
    m_destinationNames = std::make_shared<DestinationNames>();
    m_runDialect.reset();
    QStringList names;
    StepRunner listing;
    // The tables and the views of the saved queries share the database's names.
    listing.run([&] {
        std::unique_ptr<Recordset> catalogue = m_sourceConn->openSchema(Ado::adSchemaTables);
        for (; !catalogue->eof(); catalogue->moveNext()) {
            Fields &fields = catalogue->fields();
            if (fields.item(QStringLiteral("table_type")).value().toString() == QLatin1String("TABLE"))
                names.append(fields.item(QStringLiteral("table_name")).value().toString());
        }
        catalogue->close();
    });
    names << SavedQueryNames();
    m_destinationNames->add(dialect(), names);
}

QString Converter::ConvFieldType(const Field &iField) const
{
    return dialect().ConvFieldType(iField);
}

TableConversionResult Converter::convertTable(QString sTableName, const VbBoolean &WithData,
                                              const VbBoolean &DropTable, const VbBoolean &DumpSQLonly)
{
    TableConverter converter(*m_sourceConn, *this, m_listener, m_pump, EndProgress, dialect(), &m_indexCatalogue);
    converter.setRefusedRows(m_refusedRows);
    converter.setRowStatementSink(m_rowSink);
    converter.setConvertDesign(m_convertDesign, &m_designCatalogue);
    converter.setTablesOfRun(m_tablesOfRun);
    return converter.convertTable(sTableName, WithData, DropTable, DumpSQLonly);
}

TableVerification Converter::VerifyTable(const QString &sTableName, const RowDigest *alreadyThere)
{
    TableVerifier verifier(*m_sourceConn, *m_destConn, m_pump, EndProgress, dialect());
    return verifier.verify(sTableName, alreadyThere);
}

std::optional<RowDigest> Converter::ServerTableDigest(const QString &sTableName)
{
    TableVerifier verifier(*m_sourceConn, *m_destConn, m_pump, EndProgress, dialect());
    return verifier.serverDigest(sTableName);
}

RelationshipsResult Converter::ConvRelationships(const QStringList &tablesCreated, const VbBoolean &DumpSQLonly,
                                                 const VbBoolean &DropTable, const QStringList &tablesKept)
{
    RelationshipConverter converter(*m_sourceConn, *this, m_listener, dialect());
    return converter.ConvRelationships(tablesCreated, DumpSQLonly, DropTable, tablesKept);
}

QStringList Converter::DropViews(const QStringList &tablesOfRun, const VbBoolean &DumpSQLonly)
{
    RelationshipConverter converter(*m_sourceConn, *this, m_listener, dialect());
    return converter.dropViews(tablesOfRun, DumpSQLonly);
}

QStringList Converter::SavedQueryNames()
{
    QStringList names;
    StepRunner listing;
    listing.run([&] {
        for (const SavedQuery &query : DesignCatalogue::savedQueries(*m_sourceConn))
            names.append(query.name);
    });
    return names;
}

QString Converter::sourceConnectionText(const QString &sFileName, const QString &pwd)
{
    QString text = QStringLiteral("Provider=") + ProviderRegistry::jetProviderName
            + QStringLiteral(";Data Source=") + ConnectionText::quoteValue(sFileName);
    if (!pwd.isEmpty())
        text += QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=")
                + ConnectionText::quoteValue(pwd);
    return text;
}

QString Converter::sourceConnectionText(const QString &sFileName, const QString &pwd, quint16 codePage)
{
    QString text = sourceConnectionText(sFileName, pwd);
    if (codePage != 0)
        text += QLatin1Char(';') + ProviderRegistry::jetCodePageKey + QLatin1Char('=') + QString::number(codePage);
    return text;
}

QString Converter::destinationConnectionText(DestinationKind kind, const QString &host, qint32 port,
                                             const QString &user, const QString &pwd)
{
    QString provider = ProviderRegistry::sqlServerProviderName;
    switch (kind) {
    case DestinationKind::SqlServer:
        break;
    case DestinationKind::MySql:
        provider = ProviderRegistry::mySqlProviderName;
        break;
    case DestinationKind::PostgreSql:
        provider = ProviderRegistry::postgreSqlProviderName;
        break;
    case DestinationKind::Sqlite:
        // The host is the database file's path; there is no port or login.
        return QStringLiteral("Provider = ") + ProviderRegistry::sqliteProviderName + QStringLiteral("; Data Source=")
                + ConnectionText::quoteValue(host) + QLatin1Char(';');
    }
    return QStringLiteral("Provider = ") + provider + QStringLiteral("; Data Source=")
            + ConnectionText::quoteValue(host + QLatin1Char(',') + QString::number(port))
            + QStringLiteral("; User ID=") + ConnectionText::quoteValue(user)
            + QStringLiteral("; Password=") + ConnectionText::quoteValue(pwd) + QLatin1Char(';');
}

VbBoolean Converter::OpenSourceDB(QString sFileName, QString &pwd)
{
    m_indexCatalogue.forget();
    m_designCatalogue.forget();
    try {
        if (m_sourceConn->state() != Ado::adStateClosed)
            m_sourceConn->close();
        m_sourceConn->open(sourceConnectionText(sFileName, pwd, m_sourceCodePage), QString(), QString(), -1);
    } catch (const DbError &error) {
        m_messages.critical(error.description());
        return VbFalse;
    }
    return toVbBoolean(m_sourceConn->state() != Ado::adStateClosed);
}

VbBoolean Converter::OpenDestinationDB(QString &host, QString &user, QString &pwd, qint32 &port,
                                       QString &)
{
    m_rowSessions->close();
    m_databaseName.clear();
    m_lostConnection.reset();
    m_heldBack.clear();
    try {
        if (m_destConn->state() != Ado::adStateClosed)
            m_destConn->close();
        m_destConn->setConnectionString(destinationConnectionText(m_destinationKind, host, port, user, pwd)
                                        + ProviderRegistry::serverTimeoutKey + QLatin1Char('=')
                                        + QString::number(m_serverTimeout) + QLatin1Char(';'));
        m_destConn->setCursorLocation(Ado::adUseClient);
        m_destConn->open(QString(), QString(), QString(), -1);
        // The statements rely on these settings; a session that will not
        // take them is not one to convert into.
        for (const QString &setting : dialect().sessionStatements())
            m_destConn->execute(setting, -1);
    } catch (const DbError &error) {
        if (m_destConn->state() != Ado::adStateClosed)
            m_destConn->close();
        // The providers keep passwords out of their texts; a connection string
        // that a driver quotes in its text still gets its password masked.
        m_messages.critical(SecretMask::apply(error.description(), pwd));
        return VbFalse;
    }
    return toVbBoolean(m_destConn->state() != Ado::adStateClosed);
}

void Converter::SelectDB(QString &sDBName)
{
    m_rowSessions->close();
    m_databaseName.clear();
    const QString statement = dialect().selectDatabaseStatement(sDBName);
    if (statement.isEmpty())
        m_destConn->provider().useDatabase(sDBName);
    else
        m_destConn->execute(statement, -1);
    m_databaseName = sDBName;
    m_pump.processPendingEvents();
}

void Converter::cancelRunningStatements()
{
    m_rowSessions->cancelRunning(m_destConn.get());
}

qsizetype Converter::maxStatementBytes()
{
    if (m_maxStatementBytes < 0) {
        const QString query = dialect().statementLimitQuery();
        const std::optional<QString> answer = query.isEmpty() ? std::nullopt : queryValue(query);
        m_maxStatementBytes = answer ? answer->toLongLong() : 0;
    }
    return m_maxStatementBytes;
}

void Converter::createDB(QString &sDBName)
{
    m_databaseFailure.clear();
    m_maxStatementBytes = -1;
    m_connectionLost = false;
    m_lostConnection.reset();
    m_heldBack.clear();
    try {
        const QString creation = dialect().createDatabaseStatement(sDBName);
        const QString existence = dialect().databaseExistsQuery(sDBName);
        // A failed existence query is no answer: the creation then tells.
        if (!creation.isEmpty() && (existence.isEmpty() || !queryValue(existence)))
            m_destConn->execute(creation, -1);
        SelectDB(sDBName);
        lockDatabase(sDBName);
    } catch (const DbError &error) {
        m_databaseFailure = error.description();
        m_messages.critical(error.description());
        m_rowSessions->close();
        m_databaseName.clear();
        if (m_destConn->state() != Ado::adStateClosed)
            m_destConn->close();
    }
    m_pump.processPendingEvents();
}

void Converter::lockDatabase(const QString &sDBName)
{
    const SqlDialect::DatabaseLock &lock = dialect().databaseLock();
    if (lock.held.isEmpty())
        return;
    const QString name = dialect().databaseLockName(sDBName);
    if (!lock.take.isEmpty())
        m_destConn->execute(lock.take.arg(name), -1);
    // A server that cannot answer has no such lock to take; only a lock
    // another session holds stops the run.
    if (queryValue(lock.held.arg(name)) == QStringLiteral("0"))
        throw DbError(QStringLiteral("another run is converting into the database '%1' now; a second one would mix "
                                     "its rows into the first one's. Wait for it to end.")
                              .arg(sDBName));
}

void Converter::ExecuteSQL(QString &SQL)
{
    execute(SQL);   // a refusal is ignored here; convertTable counts them
}

std::optional<QString> Converter::outcomeOf(const DbError &error)
{
    m_failedStatementLanded = error.statementLanded();
    m_connectionLost = error.lostConnection();
    m_statementInterrupted = error.statementInterrupted();
    if (m_connectionLost && !m_lostConnection)
        m_lostConnection = error.description();
    return error.description();
}

std::optional<QString> Converter::execute(const QString &sql)
{
    if (m_lostConnection)
        return outcomeOf(DbError::connectionLost(*m_lostConnection));
    try {
        m_destConn->execute(sql, -1);
    } catch (const DbError &error) {
        return outcomeOf(error);
    }
    return std::nullopt;
}

void Converter::start(const QString &sql)
{
    startOn(0, sql);
}

std::optional<QString> Converter::awaitStarted()
{
    return awaitStartedOn(0);
}

int Converter::rowSessions()
{
    if (m_rowJobs <= 1 || m_databaseName.isEmpty() || m_destConn->state() == Ado::adStateClosed
        || !m_destConn->provider().startsAhead())
        return 1;
    // Every session pinned like the main one, then on its database.
    const int extra = m_rowSessions->openUpTo(m_rowJobs - 1, m_destConn->connectionString(),
                                              dialect().sessionStatements()
                                                      + QStringList{dialect().selectDatabaseStatement(m_databaseName)});
    // A login the server leaves unanswered for the whole time limit is the
    // server not answering: waiting the limit again on the main session
    // would double what the user allowed.
    if (const std::optional<QString> &lost = m_rowSessions->lostWhileOpening(); lost && !m_lostConnection)
        m_lostConnection = QStringLiteral("the server did not answer a further session's login within %1 seconds: %2")
                                   .arg(m_serverTimeout)
                                   .arg(*lost);
    return 1 + extra;
}

Connection &Converter::sessionConnection(int session)
{
    return session == 0 ? *m_destConn : m_rowSessions->at(session - 1);
}

void Converter::startOn(int session, const QString &sql)
{
    if (holdBack(session))
        return;
    Connection &connection = sessionConnection(session);
    connection.startExecute(sql);
    noteUnsent(connection);
}

bool Converter::holdBack(int session)
{
    // Its outcome is the loss, collected like any other.
    if (!m_lostConnection)
        return false;
    m_heldBack.insert(session);
    return true;
}

void Converter::noteUnsent(const Connection &connection)
{
    // A server that stopped reading lets the send wait its whole time limit;
    // the other sessions must not each wait it again in turn.
    const std::optional<DbError> &refusal = connection.startRefusal();
    if (refusal && refusal->lostConnection() && !m_lostConnection)
        m_lostConnection = refusal->description();
}

std::optional<QString> Converter::awaitStartedOn(int session)
{
    if (m_heldBack.remove(session))
        return outcomeOf(DbError::connectionLost(m_lostConnection.value_or(QString())));
    try {
        sessionConnection(session).finishExecute();
    } catch (const DbError &error) {
        return outcomeOf(error);
    }
    return std::nullopt;
}

bool Converter::acceptsRowCopy() const
{
    return m_destConn->state() != Ado::adStateClosed && m_destConn->provider().acceptsRowCopy();
}

void Converter::startCopy(const QString &copyStatement, const QByteArray &rows)
{
    if (holdBack(0))
        return;
    m_destConn->startCopy(copyStatement, rows);
    noteUnsent(*m_destConn);
}

bool Converter::acceptsRowBatches() const
{
    return m_destConn->state() != Ado::adStateClosed && m_destConn->provider().acceptsRowBatches();
}

std::optional<QString> Converter::queryValue(const QString &sql)
{
    if (m_lostConnection)
        return std::nullopt;   // no answer, as from a failed query; nothing goes to a lost server
    try {
        Recordset rows;
        rows.open(sql, *m_destConn);
        std::optional<QString> value;
        if (!rows.eof())
            value = rows.fields().item(0).value().toString();
        rows.close();
        return value;
    } catch (const DbError &) {
        return std::nullopt;
    }
}

std::optional<QStringList> Converter::queryColumn(const QString &sql)
{
    if (m_lostConnection)
        return std::nullopt;
    try {
        Recordset rows;
        rows.open(sql, *m_destConn);
        QStringList values;
        for (; !rows.eof(); rows.moveNext())
            values.append(rows.fields().item(0).value().toString());
        rows.close();
        return values;
    } catch (const DbError &) {
        return std::nullopt;
    }
}

qint32 Converter::GetMySQLDatabases(QStringList &Dbname)
{
    qint32 count = 0;
    try {
        Recordset rows;
        rows.setCursorLocation(Ado::adUseClient);
        rows.open(QStringLiteral("show databases"), *m_destConn);
        count = rows.recordCount();
        if (!(rows.eof() && rows.bof())) {
            QStringList names{QString()};
            while (!rows.eof()) {
                names.append(rows.fields().item(0).value().toString());
                rows.moveNext();
            }
            Dbname = names;
        }
        rows.close();
    } catch (const DbError &) {
        // As on SQL Server, which knows no "show databases": nothing to list.
    }
    return count;
}

qint32 Converter::GetSourceTables(QStringList &tblName)
{
    qint32 n = 0;
    QStringList entries{QString()};
    m_countFailures.clear();
    try {
        std::unique_ptr<Recordset> catalogue = m_sourceConn->openSchema(Ado::adSchemaTables);
        while (!catalogue->eof()) {
            Fields &fields = catalogue->fields();
            if (fields.item(QStringLiteral("table_type")).value().toString() == QLatin1String("TABLE")) {
                QString name = fields.item(QStringLiteral("table_name")).value().toString();
                ++n;
                entries.append(name + QLatin1Char(':') + QString::number(GetRecordCount(name)));
            }
            catalogue->moveNext();
        }
        catalogue->close();
    } catch (const DbError &) {
        // A catalogue that cannot be read lists what was read before the failure.
    }
    if (n > 0)
        tblName = entries;
    return n;
}

QStringList Converter::ContentTablesOf(const QString &sTableName)
{
    if (m_sourceConn->state() == Ado::adStateClosed)
        return QStringList();
    return m_sourceConn->provider().contentTablesOf(sTableName);
}

qint32 Converter::GetRecordCount(QString &name)
{
    try {
        Recordset rows;
        rows.setCursorLocation(Ado::adUseClient);
        rows.open(SourceQuery::selectAll(name), *m_sourceConn);
        const qint32 count = rows.recordCount();
        rows.close();
        return count;
    } catch (const DbError &error) {
        m_countFailures.append(error.description());
        return 0;
    }
}

QString Converter::SourceDamage() const
{
    return m_sourceConn->damage();
}
