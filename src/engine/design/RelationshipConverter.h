// The relationships of the source as foreign keys, once every table of the
// run has its rows and keys: a key constrains rows that must all be there,
// and it refers to another table that must exist. Only an enforced
// relationship between two tables this run created becomes a key; each other
// one, and each the server refuses, is named with the reason. A refusal
// fails nothing else: the rows are all in place.
#pragma once

#include "engine/accesssql/SavedQuery.h"
#include "engine/accesssql/ViewTranslation.h"

#include "engine/design/Relationship.h"
#include "engine/core/VbBoolean.h"

#include <QString>
#include <QStringList>
#include <optional>

class Connection;
class ConversionEvents;
class SqlDialect;
class StatementTarget;
class StepRunner;

struct RelationshipsResult
{
    int found = 0;             // relationships of the source
    int created = 0;           // foreign keys accepted (or, when nothing is executed, reported)
    QStringList notCreated;    // one line each: the relationship, its tables and why
    QString readError;         // the source's relationships could not be read
    // The saved queries of the source, each with what became of it, so
    // that none is left out in silence.
    QList<SavedQuery> savedQueries;
    int viewsCreated = 0;
    int viewsKept = 0;
};

class RelationshipConverter
{
public:
    RelationshipConverter(Connection &source, StatementTarget &destination, ConversionEvents *events,
                          const SqlDialect &dialect);

    // tablesCreated: the source names of the tables the run created.
    // DropTable: the run dropped the views of its saved queries first
    // (dropViews); where it did not, a view already there is kept.
    // tablesKept: the tables the run found there and kept, which views may
    // read as well.
    RelationshipsResult ConvRelationships(const QStringList &tablesCreated, const VbBoolean &DumpSQLonly,
                                          const VbBoolean &DropTable = VbTrue, const QStringList &tablesKept = {});

    // Before the run's first table: drops the views this run's saved
    // queries would become, the views that read others first. A view of an
    // earlier run may read a table the run drops, which PostgreSQL then
    // refuses. Gives a line for each drop the server refused.
    QStringList dropViews(const QStringList &tablesOfRun, const VbBoolean &DumpSQLonly);

    // The statement that adds the relationship as a foreign key.
    QString foreignKeyStatement(const Relationship &relationship) const;
    // "CONSTRAINT fk_... FOREIGN KEY (...) REFERENCES ..." of the relationship.
    static QString foreignKeyClause(const Relationship &relationship, const SqlDialect &dialect);

    // Where a destination cannot add a foreign key to a table it has
    // (SQLite), the keys stand in the create statement of the referring
    // table: these are its clauses, one for each enforced relationship of
    // sTableName to a table of the run. SQLite takes a key to a table it
    // does not have yet, and checks keys only when told to, so the rows
    // load in any order of the tables.
    static QString createClauses(const QList<Relationship> &relationships, const QString &sTableName,
                                 const QStringList &tablesOfRun, const SqlDialect &dialect);

private:
    QString name(const QString &sourceName) const;
    // Select queries become views once every table and view they read is
    // there, in the order that allows it; the others are named.
    void convertQueries(RelationshipsResult &result, const QStringList &readable, const VbBoolean &DumpSQLonly,
                        const VbBoolean &DropTable);
    // The queries that become views when the tables are there, each after
    // the views it reads, with their translations (indexed as queries).
    static QList<qsizetype> viewOrder(const QList<SavedQuery> &queries, const QList<ViewTranslation> &translations,
                                      QStringList readable);
    QList<ViewTranslation> translations(QList<SavedQuery> &queries) const;
    // Executes sql unless only the script is written, and shows it to the
    // events; gives the server's refusal.
    std::optional<QString> send(QString sql, const VbBoolean &DumpSQLonly, StepRunner &handlers);
    // Whether the relationship is one a create statement carries.
    static bool inCreateStatement(const Relationship &relationship);

    Connection &m_source;
    StatementTarget &m_destination;
    ConversionEvents *m_events;
    const SqlDialect &m_dialect;
};
