// What the PostgreSQL and SQLite round trips share: a table's rows read from
// the source and from a destination as the compared texts of Fixtures, the
// first rows that differ, a connection to a destination of the test run, and
// a dump written from the statements a conversion reported.
#pragma once

#include "engine/core/DestinationKind.h"

#include "RequiredInCi.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class Connection;

namespace ReadBack {

struct SourceTable
{
    QStringList columns;    // as the source names them
    QList<int> types;
    QStringList rows;       // one compared text per row, sorted
};

SourceTable readSource(Connection &source, const QString &table);

// A column name as the destination's test query writes it.
QString doubleQuoted(const QString &name);

// Reads the table's rows, each column selected with selectExpression(quoted
// column name, source ADO type), and makes the compared texts of them.
QStringList readDestination(Connection &destination, const QString &quotedTable, const SourceTable &source,
                            const std::function<QString(const QString &, int)> &selectExpression,
                            const std::function<QString(const QString &)> &quoteColumn = doubleQuoted);

// "key|col1,col2" for the primary key, "unique|..." and "plain|..." for the
// other indexes of the table, sorted; names are left out, as each destination
// has its own rule for them.
QStringList sourceIndexes(Connection &source, const QString &table);

// "column,... -> table(column,...)" for each enforced relationship of the
// table in the source, lower-cased as the destinations name them, sorted.
QStringList sourceForeignKeys(Connection &source, const QString &table);

// Whether a column of this ADO type holds bytes.
bool isBinary(int type);

std::string firstDifferences(const QStringList &expected, const QStringList &actual);

// Every value of a query's rows, the columns of a row joined by '|'.
QStringList rowsOf(Connection &connection, const QString &query);

// The statements as the run writes them: each on its line, ending in ';'.
bool writeDump(const QString &path, const QStringList &statements);
// Whether the strict SQL Server checker takes the statements as a dump
// file; what it says where it does not.
testing::AssertionResult passesStrictSqlServerCheck(const QStringList &statements);

// The destination of an environment, or why it is not there: under CI a
// missing server fails the test, elsewhere it is skipped.
bool environmentIsSet(const char *const *variables, std::string *why);

} // namespace ReadBack

// Fails under CI, skips elsewhere: a test that cannot find its server.
#define READBACK_REQUIRE(condition, message)                                                                           \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            TABVAULT_SKIP_UNLESS_CI() << message;                                                                      \
    } while (false)
