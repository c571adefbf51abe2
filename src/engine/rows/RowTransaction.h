// The explicit transaction a table's row batches travel in, where the
// dialect groups them so: the server then writes its log once for several
// thousand rows rather than once for every statement. An accepted batch has
// not landed until its transaction commits, so the transaction keeps the
// batches it holds, and the caller counts them when commit() says they
// landed. After a refused batch the transaction is rolled back whole: a
// server may undo more than the refused statement (a severe error ends the
// transaction), and only a rollback leaves a state known for certain. The
// batches it held are handed back, to be sent again outside any
// transaction. The rows kept are bounded by the dialect's transaction size.
#pragma once

#include "engine/dialect/SqlDialect.h"

#include <QList>
#include <QStringList>

class StatementTarget;

class RowTransaction
{
public:
    RowTransaction(StatementTarget &destination, const SqlDialect::RowBatching &batching, bool batches);

    // Whether batches go inside transactions at all.
    bool groups() const { return m_groups; }
    bool isOpen() const { return m_open; }

    // Opens a transaction unless one is open; a server that refuses to open
    // one gets the next batch in autocommit.
    void beginIfClosed();
    // Keeps a batch the server accepted inside the open transaction.
    void keep(QStringList batch);
    bool isFull() const { return m_rows >= m_maxRows; }

    // The batches of the transaction and whether they landed.
    struct Outcome
    {
        bool landed = false;
        QList<QStringList> batches;
        QString refusal;   // the server's text when the commit was refused
    };
    // Commits the open transaction. When the commit is refused the
    // transaction is rolled back, and its batches have not landed.
    Outcome commit();
    // Rolls back the open transaction after a refusal inside it; its
    // batches have not landed.
    QList<QStringList> rollBack();
    // Forgets the open transaction without a word to the server, whose
    // connection is gone; its batches have not been confirmed.
    QList<QStringList> abandon();

private:
    StatementTarget &m_destination;
    const SqlDialect::RowBatching &m_batching;
    const bool m_groups;
    const qsizetype m_maxRows;
    bool m_open = false;
    QList<QStringList> m_batches;
    qsizetype m_rows = 0;
};
