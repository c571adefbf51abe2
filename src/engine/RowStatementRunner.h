// Runs the row statements of one table on the destination: each one alone,
// or, where the dialect and the table allow it, a thousand at a time in one
// multi-row insert. The outcome it counts is always that of each row
// statement as reported: a batch the server accepts counts all of its rows
// as executed and written; a batch it refuses has left nothing behind (only
// tables that undo a refused statement whole get batches) and is replayed
// row by row, so every refused row is found, counted and described exactly
// as if it had been sent alone, and every other row still lands. A batch is
// sent ahead and its outcome collected before the next one goes, so the
// server inserts one batch while the next is being read and written, and
// rows still land in their order. Where the dialect says so, batches travel
// in explicit transactions (RowTransaction): their rows count once the
// transaction commits, and a refusal inside one sends the batches it held
// again, each on its own, before the refused batch is replayed row by row.
#pragma once

#include "engine/RowTransaction.h"
#include "engine/SqlDialect.h"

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
    // parenthesised values; maxRows 1 or less sends each row alone; batching
    // the dialect's limits of a batch and its transactions.
    RowStatementRunner(StatementTarget &destination, TableConversionResult &result, CountedRun runAlone,
                       QString insertPrefix, int maxRows, const SqlDialect::RowBatching &batching);

    // Whether the destination is sent batches; else one statement per row.
    bool batches() const { return m_maxRows > 1; }

    // Runs the row statement now, or keeps it for the current batch.
    void add(const QString &rowStatement);
    // Runs the rows kept so far; before the table's keys and indexes.
    void finish();

private:
    void runRow(const QString &rowStatement);
    // Sends the current batch ahead, once the one before it is settled;
    // last when no row follows it.
    void startBatch(bool last = false);
    // Collects the outcome of the batch sent ahead: counts it, or replays it.
    void settleStarted();
    // Counts the rows of batches that landed.
    void countLanded(const QStringList &batch);
    // Sends batches again outside any transaction, each settled at once.
    void sendAgain(const QList<QStringList> &batches);
    void commit();

    StatementTarget &m_destination;
    TableConversionResult &m_result;
    CountedRun m_runAlone;
    const QString m_prefix;
    const int m_maxRows;
    const qsizetype m_maxCharacters;
    QStringList m_pending;   // the row statements of the current batch
    QString m_batch;         // their multi-row statement, without its closing ';'
    // The batch sent ahead, whose outcome is not known yet: the server works
    // on it while the next one is written. At most one is on its way.
    QStringList m_started;
    RowTransaction m_transaction;
};
