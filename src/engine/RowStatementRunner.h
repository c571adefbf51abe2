// Runs the row statements of one table on the destination: each one alone,
// or, where the dialect and the table allow it, a thousand at a time in one
// multi-row insert. The outcome it counts is always that of each row
// statement as reported: a batch the server accepts counts all of its rows
// as executed and written; a batch it refuses has left nothing behind (only
// tables that undo a refused statement whole get batches) and is replayed
// row by row, so every refused row is found, counted and described exactly
// as if it had been sent alone, and every other row still lands.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class StatementTarget;
struct TableConversionResult;

class RowStatementRunner
{
public:
    // Runs one statement and counts it; false when the server refused it.
    using CountedRun = std::function<bool(const QString &sql)>;

    // insertPrefix: what every row statement starts with, before its
    // parenthesised values; maxRows 1 or less sends each row alone.
    RowStatementRunner(StatementTarget &destination, TableConversionResult &result, CountedRun runAlone,
                       QString insertPrefix, int maxRows, qsizetype maxCharacters);

    // Whether the destination is sent batches; else one statement per row.
    bool batches() const { return m_maxRows > 1; }

    // Runs the row statement now, or keeps it for the current batch.
    void add(const QString &rowStatement);
    // Runs the rows kept so far; before the table's keys and indexes.
    void finish();

private:
    void runRow(const QString &rowStatement);

    StatementTarget &m_destination;
    TableConversionResult &m_result;
    CountedRun m_runAlone;
    const QString m_prefix;
    const int m_maxRows;
    const qsizetype m_maxCharacters;
    QStringList m_pending;   // the row statements of the current batch
    QString m_batch;         // their multi-row statement, without its closing ';'
};
