// The converter: the one object that owns the source and destination
// connections and performs every database operation of a conversion. Its
// holder (the wizard window, the command line, a test) receives its two events
// through a ConversionEvents listener and writes its cancel flag EndProgress.
// It shows failures and lets pending window events be processed through the
// two small interfaces its holder provides; it knows nothing of widgets.
#pragma once

#include "connectivity/access/ProviderRegistry.h"
#include "engine/core/VbBoolean.h"
#include "engine/core/DestinationKind.h"
#include "engine/design/IndexCatalogue.h"
#include "engine/core/StatementTarget.h"
#include "engine/design/DesignCatalogue.h"
#include "engine/design/RelationshipConverter.h"
#include "engine/core/TableConversionResult.h"
#include "engine/verify/RowDigest.h"
#include "engine/verify/TableVerification.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class Connection;
class ConversionEvents;
class DbError;
class DestinationNames;
class EventPump;
class Field;
class MessagePresenter;
class RefusedRows;
class RowStatementSink;
class RowSessions;
class SqlDialect;

class Converter : private StatementTarget
{
public:
    Converter(MessagePresenter &messages, EventPump &pump);
    ~Converter() override;
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // The cancel flag: written by the holder, read by convertTable before each row.
    VbBoolean EndProgress = VbFalse;

    // Where the events go; null for nowhere. Not owned.
    void setEventListener(ConversionEvents *listener) { m_listener = listener; }
    // Where convertTable sends the rows the server refuses; null for nowhere. Not owned.
    void setRefusedRows(RefusedRows *refused) { m_refusedRows = refused; }
    // Where convertTable reports the rows of a script-only table as UTF-8, in
    // place of ExecuteInfo; null for the event. Not owned.
    void setRowStatementSink(RowStatementSink *sink) { m_rowSink = sink; }

    // How many connections a table's rows may use at once where the server
    // runs statements started on each at the same time (MariaDB); 1 keeps
    // them on the destination connection alone.
    void setRowJobs(int jobs) { m_rowJobs = jobs < 1 ? 1 : jobs; }
    int rowJobs() const { return m_rowJobs; }

    // The seconds a server may leave a statement unanswered before the
    // connection counts as lost; taken by the next OpenDestinationDB.
    void setServerTimeout(int seconds) { m_serverTimeout = seconds; }
    int serverTimeout() const { return m_serverTimeout; }

    // The kind of the destination, and so the dialect of every statement.
    void setDestinationKind(DestinationKind kind) { m_destinationKind = kind; }
    DestinationKind destinationKind() const { return m_destinationKind; }
    // The dialect names the run's objects as DestinationNames decides.
    const SqlDialect &dialect() const;
    // Before a run's first table, with the destination kind and the names'
    // case set: finds the source's tables and views whose names would meet
    // on the destination and gives each but the first a name of its own.
    void prepareDestinationNames();

    // Whether convertTable carries the source's design (AutoNumbers, required
    // fields, defaults, validation rules) beyond columns and keys. Off by default.
    void setConvertDesign(bool on) { m_convertDesign = on; }
    // The tables the run converts, which a foreign key in a create
    // statement may refer to (SQLite); empty: any table.
    void setTablesOfRun(const QStringList &tables) { m_tablesOfRun = tables; }
    bool convertDesign() const { return m_convertDesign; }
    // Whether the destination's tables and columns keep the names' case as
    // the source has them; off, they are in lower case. Off by default.
    void setKeepNameCase(bool on) { m_keepNameCase = on; }
    bool keepNameCase() const { return m_keepNameCase; }

    QString ConvFieldType(const Field &iField) const;
    TableConversionResult convertTable(QString sTableName, const VbBoolean &WithData,
                                       const VbBoolean &DropTable, const VbBoolean &DumpSQLonly);
    // Reads the table back from the destination and compares it with the
    // source, after convertTable has loaded it.
    // alreadyThere: ServerTableDigest of a kept table, taken before convertTable.
    TableVerification VerifyTable(const QString &sTableName, const RowDigest *alreadyThere = nullptr);
    // What the destination's table holds now; nothing when it has no such table.
    std::optional<RowDigest> ServerTableDigest(const QString &sTableName);
    // The source's relationships as foreign keys between the tables a run
    // created, after all of them: what RelationshipConverter does.
    RelationshipsResult ConvRelationships(const QStringList &tablesCreated, const VbBoolean &DumpSQLonly,
                                          const VbBoolean &DropTable = VbTrue, const QStringList &tablesKept = {});
    // Before the first table of a run that drops its tables: the views of
    // the saved queries, which may read them. One line a refused drop.
    QStringList DropViews(const QStringList &tablesOfRun, const VbBoolean &DumpSQLonly);
    // The names of the source's saved queries; none when it cannot list them.
    QStringList SavedQueryNames();
    VbBoolean OpenSourceDB(QString sFileName, QString &pwd);
    VbBoolean OpenDestinationDB(QString &host, QString &user, QString &pwd, qint32 &port,
                                QString &dbase);
    void SelectDB(QString &sDBName);   // throws DbError to its caller
    void createDB(QString &sDBName);
    // Stops the statements the destination's sessions are running, from
    // another thread (a Ctrl-C watcher), so that a run waiting on the
    // server sees its cancel at once.
    void cancelRunningStatements();
    // Why the last createDB could not create or select its database (the
    // server's text); empty when it could.
    const QString &databaseFailure() const { return m_databaseFailure; }
    std::shared_ptr<Connection> SourceDB() const { return m_sourceConn; }
    // What is damaged in the open source, which still opened; empty when whole.
    QString SourceDamage() const;
    // Why a table's rows could not be counted, one text each, for the tables
    // the last GetSourceTables listed with a count of 0 for that reason.
    const QStringList &countFailures() const { return m_countFailures; }
    std::shared_ptr<Connection> DestinationDB() const { return m_destConn; }
    void ExecuteSQL(QString &SQL);
    qint32 GetMySQLDatabases(QStringList &Dbname);
    qint32 GetSourceTables(QStringList &tblName);
    // The tables that hold the content of a table's multi-value, attachment
    // and version-history columns, which belong with it; empty when none.
    QStringList ContentTablesOf(const QString &sTableName);

    // The connection texts the converter opens with; values that hold a quote,
    // a semicolon or outer blanks are quoted, plain values stand as they are.
    static QString sourceConnectionText(const QString &sFileName, const QString &pwd);
    // The same with the code page of an Access 97 file's text (0: the file's own).
    static QString sourceConnectionText(const QString &sFileName, const QString &pwd, quint16 codePage);

    // The code page OpenSourceDB reads an Access 97 file's text in, where the
    // file's header records another; 0, the default, takes the header's.
    void setSourceCodePage(quint16 codePage) { m_sourceCodePage = codePage; }
    quint16 sourceCodePage() const { return m_sourceCodePage; }
    static QString destinationConnectionText(DestinationKind kind, const QString &host, qint32 port,
                                             const QString &user, const QString &pwd);

private:
    qint32 GetRecordCount(QString &name);
    // Claims the current database for this run; throws DbError when another
    // run holds it.
    void lockDatabase(const QString &sDBName);
    std::optional<QString> execute(const QString &sql) override;
    bool failedStatementLanded() const override { return m_failedStatementLanded; }
    bool connectionLost() const override { return m_connectionLost; }
    bool statementInterrupted() const override { return m_statementInterrupted; }
    qsizetype maxStatementBytes() override;
    // The outcome of one statement as the engine takes it.
    std::optional<QString> outcomeOf(const DbError &error);
    bool acceptsRowBatches() const override;
    std::optional<QString> queryValue(const QString &sql) override;
    std::optional<QStringList> queryColumn(const QString &sql) override;
    void start(const QString &sql) override;
    std::optional<QString> awaitStarted() override;
    int rowSessions() override;
    void startOn(int session, const QString &sql) override;
    std::optional<QString> awaitStartedOn(int session) override;
    Connection &sessionConnection(int session);
    // After a loss nothing more is sent, on any session: true when the
    // statement for session is held back.
    bool holdBack(int session);
    // Takes a send the server could not be given as the loss it is.
    void noteUnsent(const Connection &connection);
    bool acceptsRowCopy() const override;
    void startCopy(const QString &copyStatement, const QByteArray &rows) override;

    std::shared_ptr<Connection> m_sourceConn;
    std::shared_ptr<Connection> m_destConn;
    MessagePresenter &m_messages;
    EventPump &m_pump;
    ConversionEvents *m_listener = nullptr;
    bool m_failedStatementLanded = false;
    bool m_connectionLost = false;
    // Why the destination's connection was lost, once it was: nothing more
    // is sent on it. A server that let a statement time out may still take
    // the next one, but the run has stopped counting what it keeps.
    std::optional<QString> m_lostConnection;
    // The sessions whose statement was held back for the loss, until collected.
    QSet<int> m_heldBack;
    bool m_statementInterrupted = false;
    // The server's statement limit, once asked: -1 not yet.
    qsizetype m_maxStatementBytes = -1;
    QString m_databaseFailure;
    QStringList m_countFailures;
    // The source's index catalogue, read once for all the tables of the open source.
    IndexCatalogue m_indexCatalogue;
    RefusedRows *m_refusedRows = nullptr;
    RowStatementSink *m_rowSink = nullptr;
    // The source's design, likewise read once.
    DesignCatalogue m_designCatalogue;
    DestinationKind m_destinationKind = DestinationKind::SqlServer;
    quint16 m_sourceCodePage = 0;
    int m_rowJobs = 4;
    int m_serverTimeout = ProviderRegistry::defaultServerTimeout;
    QString m_databaseName;   // the destination connection's database, once selected
    std::unique_ptr<RowSessions> m_rowSessions;
    bool m_convertDesign = false;
    bool m_keepNameCase = false;
    QStringList m_tablesOfRun;
    std::shared_ptr<DestinationNames> m_destinationNames;
    // dialect(), built for the kind and case it was last asked with.
    mutable std::unique_ptr<SqlDialect> m_runDialect;
    mutable const SqlDialect *m_runDialectOf = nullptr;
};
