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
//
// Where the destination has several sessions (connections whose statements
// the server runs at the same time), each batch goes on the next free one,
// so that several are inserted at once. Outcomes are still collected oldest
// first, and replays run on the destination's own session once every batch
// on its way has settled, so the counts, the first refusal described and the
// rows that land are those of one session; only the order in which the
// batches of different sessions land is the server's.
#pragma once

#include "engine/rows/RowTransaction.h"
#include "engine/dialect/SqlDialect.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class CopyRowRunner;
class StatementTarget;
struct TableConversionResult;

class RowStatementRunner
{
public:
    // Runs one statement and counts it; the server's text when it refused it.
    using CountedRun = std::function<std::optional<QString>(const QString &sql)>;
    // Hears of each row statement the server refused, with the server's text.
    using RefusedRow = std::function<void(const QString &rowStatement, const QString &reason)>;

    // insertPrefix: what every row statement starts with, before its
    // parenthesised values; maxRows 1 or less sends each row alone; batching
    // the dialect's limits of a batch and its transactions.
    RowStatementRunner(StatementTarget &destination, TableConversionResult &result, CountedRun runAlone,
                       QString insertPrefix, int maxRows, const SqlDialect::RowBatching &batching);
    ~RowStatementRunner();

    // From now on the batches travel in the destination's copy format,
    // copyStatement starting each (see CopyRowRunner).
    void copyWith(const QString &copyStatement, int maxRows, qsizetype maxCharacters);

    // Where refused rows go besides their count; none by default.
    void setRefusedRowHandler(RefusedRow handler) { m_refusedRow = std::move(handler); }
    // Asked before a refused batch goes again row by row: true when the run
    // was cancelled, and the rows are then not sent again.
    void setCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }

    // Whether the destination is sent batches; else one statement per row.
    bool batches() const { return m_maxRows > 1; }

    // Runs the row statement now, or keeps it for the current batch.
    void add(const QString &rowStatement);
    // A row that only the script gets: nothing runs, and it counts as
    // written, as a row that add() runs into a destination that runs nothing;
    // as not sent where the server refused the table.
    void addUnsent();
    // A row that cannot go to the destination as it is (a value it has no
    // literal for): not sent, counted as refused and handed on with why.
    void refuse(const QString &rowStatement, const QString &reason);
    // Runs the rows kept so far; before the table's keys and indexes.
    void finish();

private:
    void runRow(const QString &rowStatement);
    // Sends the current batch ahead on a free session, settling the oldest
    // batch on its way when none is free; last when no row follows it.
    void startBatch(bool last = false);
    // Collects the outcome of the oldest batch on its way: counts it, or
    // replays it.
    void settleOldest();
    void settleAll();
    int freeSession() const;
    // Counts the rows of batches that landed.
    void countLanded(const QStringList &batch);
    // The connection went while rows were out: the table stops there, and
    // they are in flight, with what an open transaction held.
    void noteLost(const QString &why, qsizetype rows);
    // A batch the server carried out but changed: every row of it counts as
    // refused, and is handed to the refused-row handler.
    void countChanged(const QStringList &batch, const QString &why);
    // Sends batches again outside any transaction, each settled at once.
    void sendAgain(const QList<QStringList> &batches);
    void commit();

    std::function<bool()> m_cancelled;
    StatementTarget &m_destination;
    TableConversionResult &m_result;
    CountedRun m_runAlone;
    RefusedRow m_refusedRow;
    const QString m_prefix;
    const int m_maxRows;
    const qsizetype m_maxCharacters;
    QStringList m_pending;   // the row statements of the current batch
    QString m_batch;         // their multi-row statement, without its closing ';'
    // The batches sent ahead, oldest first, whose outcomes are not known
    // yet: the server works on them while the next one is written. At most
    // one a session.
    struct OnItsWay
    {
        int session = 0;
        QStringList rows;
    };
    std::deque<OnItsWay> m_onItsWay;
    int m_sessions = 1;
    bool m_sessionsAsked = false;
    RowTransaction m_transaction;
    std::unique_ptr<CopyRowRunner> m_copy;
};
