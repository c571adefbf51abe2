// A database given as plain data, for tests of cases that no real file shows.
// As a source it serves tables, their rows and an index catalogue; as a
// destination it records every statement executed and refuses those its
// refusal rule names. Registered under a name, which a connection text gives
// as its Data Source.
#pragma once

#include "connectivity/access/ColumnInfo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

struct MemoryTable
{
    QString name;
    QString type = QStringLiteral("TABLE");   // TABLE_TYPE of the tables catalogue
    QString description;                      // DESCRIPTION of the tables catalogue
    QList<ColumnInfo> columns;
    QList<QVariantList> rows;
    // When set, rows are made on demand instead of taken from rows: row i of
    // generatedRowCount. Lets a test stream a table far larger than memory.
    std::function<QVariantList(qint64)> rowGenerator;
    qint64 generatedRowCount = 0;
    // When set, reading the table fails with this description.
    QString readError;
    // When not -1, the count the table's cursor gives, whatever rows it
    // holds: a source whose count promises more rows than it gives.
    qint64 promisedRows = -1;
};

struct MemoryIndexRow
{
    QString tableName;
    QString indexName;
    bool primaryKey = false;
    bool unique = false;
    QString columnName;
    bool descending = false;
};

// The design of one column, as the columns catalogue gives it.
struct MemoryColumnDesign
{
    QString tableName;
    QString columnName;
    bool required = false;
    QString defaultValue;       // the Access expression; empty for none
    QString description;
    bool autoIncrement = false;
    bool autoGenerate = false;
    int type = 0;               // its ADO data type; 0 leaves DATA_TYPE Null
};

// A validation rule, of a column or (columnName empty) of the whole table.
struct MemoryCheckRow
{
    QString tableName;
    QString columnName;
    QString rule;
    QString text;
};

// One column pair of a relationship, as the foreign keys catalogue gives it.
struct MemoryForeignKeyRow
{
    QString name;
    QString referencedTable;
    QString referencedColumn;
    QString table;
    QString column;
    QString updateRule = QStringLiteral("NO ACTION");
    QString deleteRule = QStringLiteral("NO ACTION");
    bool enforced = true;
};

// A saved query, as the procedures catalogue gives it.
struct MemoryQueryRow
{
    QString name;
    QString kind = QStringLiteral("select"); // Jet's kind: "select", "union", ...
    QString sql;
};

class MemoryDatabase
{
public:
    QList<MemoryTable> tables;
    QList<MemoryIndexRow> indexRows;
    QList<MemoryColumnDesign> columnDesign;
    QList<MemoryCheckRow> checkRows;
    QList<MemoryForeignKeyRow> foreignKeyRows;
    QList<MemoryQueryRow> queryRows;
    QString indexCatalogueError;            // when set, the index catalogue fails
    int indexCatalogueReads = 0;            // how often the index catalogue was opened
    QStringList databases;                  // answers "show databases"

    QStringList executed;                   // every statement that was accepted or refused, in order
    // Returns the server's text to refuse a statement, nothing to accept it.
    std::function<std::optional<QString>(const QString &)> refusal;
    QString openError;                      // when set, opening fails with this description

    const MemoryTable *table(const QString &name) const;

    static void publish(const QString &name, std::shared_ptr<MemoryDatabase> database);
    static void withdraw(const QString &name);
    static std::shared_ptr<MemoryDatabase> find(const QString &name);
};
