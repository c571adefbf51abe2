// A batch is the row statements' value lists joined behind one prefix:
// "Insert into t values(1,'a');" and "Insert into t values(2,'b');" become
// "Insert into t values(1,'a'),(2,'b');". The row statements stay as they
// were reported; the batch is only ever what the server is sent.
#include "engine/rows/RowStatementRunner.h"

#include "engine/rows/CopyRowRunner.h"
#include "engine/rows/KeptStatement.h"
#include "engine/core/StatementTarget.h"
#include "engine/core/TableConversionResult.h"

#include <algorithm>
#include <utility>

RowStatementRunner::RowStatementRunner(StatementTarget &destination, TableConversionResult &result,
                                       CountedRun runAlone, QString insertPrefix, int maxRows,
                                       const SqlDialect::RowBatching &batching)
    : m_destination(destination), m_result(result), m_runAlone(std::move(runAlone)),
      m_prefix(std::move(insertPrefix)), m_maxRows(maxRows), m_maxCharacters(batching.maxCharacters),
      m_transaction(destination, batching, maxRows > 1)
{
}

RowStatementRunner::~RowStatementRunner() = default;

void RowStatementRunner::copyWith(const QString &copyStatement, int maxRows, qsizetype maxCharacters)
{
    finish();
    m_copy = std::make_unique<CopyRowRunner>(
            m_destination, m_result, [this](const QString &rowStatement) { runRow(rowStatement); }, copyStatement,
            m_prefix, maxRows, maxCharacters);
}

void RowStatementRunner::add(const QString &rowStatement)
{
    if (m_copy) {
        m_copy->add(rowStatement);
        return;
    }
    const bool joinable = rowStatement.startsWith(m_prefix) && rowStatement.endsWith(QLatin1Char(';'))
            && rowStatement.size() > m_prefix.size() + 1;
    if (!batches() || !joinable) {
        finish();   // keeps the rows in their order
        runRow(rowStatement);
        return;
    }
    const QStringView values = QStringView(rowStatement).sliced(m_prefix.size(), rowStatement.size() - m_prefix.size() - 1);
    if (!m_pending.isEmpty() && m_batch.size() + 1 + values.size() + 1 > m_maxCharacters)
        startBatch();
    if (m_pending.isEmpty()) {
        m_batch += m_prefix;
    } else {
        m_batch += QLatin1Char(',');
    }
    m_batch += values;
    m_pending.append(keptStatement(rowStatement));
    if (m_pending.size() >= m_maxRows || m_batch.size() + 1 >= m_maxCharacters)
        startBatch();
}

void RowStatementRunner::addUnsent()
{
    finish();
    // Only the script gets it: written there, unless a server was to get it
    // too and refused the table.
    if (m_result.destinationRefusal.isEmpty())
        ++m_result.rowsWritten;
    else
        ++m_result.rowsNotSent;
}

void RowStatementRunner::finish()
{
    if (m_copy)
        m_copy->finish();
    startBatch(true);
    settleAll();
    commit();
}

void RowStatementRunner::startBatch(bool last)
{
    if (m_pending.isEmpty())
        return;
    if (!m_onItsWay.empty() && !m_sessionsAsked) {
        // A second batch: the table is large enough to be spread. Rows in
        // transactions keep to one session, which the transaction is.
        m_sessionsAsked = true;
        if (!m_transaction.groups())
            m_sessions = std::max(1, m_destination.rowSessions());
    }
    if (qsizetype(m_onItsWay.size()) >= m_sessions)
        settleOldest();
    // Rows after a lost connection are never sent.
    if (!m_result.connectionLost.isEmpty()) {
        m_result.rowsNotSent += m_pending.size();
        m_pending.clear();
        m_batch = QString();
        return;
    }
    // A last batch with no transaction open is one statement, undone whole
    // when refused: a transaction around it would only add round trips.
    if (!last)
        m_transaction.beginIfClosed();
    // A lone row inside a transaction is a batch of one: it lands with the
    // transaction, not when the server accepts it.
    if (m_pending.size() == 1 && !m_transaction.isOpen()) {
        settleAll();
        runRow(m_pending.front());
    } else {
        m_batch += QLatin1Char(';');
        const int session = freeSession();
        m_destination.startOn(session, m_batch);
        m_onItsWay.push_back({session, std::exchange(m_pending, QStringList())});
    }
    m_pending.clear();
    // A new text rather than the old one emptied: the old may still be
    // shared with what is on its way to the server.
    m_batch = QString();
    m_batch.reserve(m_maxCharacters > 0 ? std::min<qsizetype>(m_maxCharacters, 1 << 16) : 0);
}

int RowStatementRunner::freeSession() const
{
    for (int session = 0;; ++session) {
        const bool busy = std::any_of(m_onItsWay.begin(), m_onItsWay.end(),
                                      [session](const OnItsWay &batch) { return batch.session == session; });
        if (!busy)
            return session;
    }
}

void RowStatementRunner::settleAll()
{
    while (!m_onItsWay.empty())
        settleOldest();
}

void RowStatementRunner::settleOldest()
{
    if (m_onItsWay.empty())
        return;
    OnItsWay oldest = std::move(m_onItsWay.front());
    m_onItsWay.pop_front();
    const std::optional<QString> outcome = m_destination.awaitStartedOn(oldest.session);
    if (outcome && m_destination.connectionLost()) {
        noteLost(*outcome, oldest.rows.size());
        return;
    }
    // A batch the server stopped for the run's cancel (it waited on the
    // server) does not go again row by row: its rows did not arrive.
    if (outcome && m_destination.statementInterrupted() && m_cancelled && m_cancelled()) {
        m_result.rowsLost += oldest.rows.size();
        return;
    }
    if (outcome && m_destination.failedStatementLanded()) {
        countChanged(oldest.rows, *outcome);
        return;
    }
    if (!outcome) {
        if (!m_transaction.isOpen()) {
            countLanded(oldest.rows);
            return;
        }
        m_transaction.keep(std::move(oldest.rows));
        if (m_transaction.isFull())
            commit();
        return;
    }
    // Replays run on the destination's own session, which the batches still
    // on their way must leave first; those refused too are replayed after
    // this one, so that the first refusal described is the first row's.
    QList<QStringList> refused{oldest.rows};
    while (!m_onItsWay.empty()) {
        Q_ASSERT(!m_transaction.isOpen());   // a transaction keeps to one session
        OnItsWay next = std::move(m_onItsWay.front());
        m_onItsWay.pop_front();
        const std::optional<QString> nextOutcome = m_destination.awaitStartedOn(next.session);
        if (nextOutcome && m_destination.connectionLost())
            noteLost(*nextOutcome, next.rows.size());
        else if (nextOutcome && m_destination.failedStatementLanded())
            countChanged(next.rows, *nextOutcome);
        else if (nextOutcome)
            refused.append(std::move(next.rows));
        else
            countLanded(next.rows);
    }
    // What the transaction held before the refusal is undone with it and
    // goes again first, so that rows land in their order.
    sendAgain(m_transaction.rollBack());
    // Nothing of a refused batch is left on the server: each row again on
    // its own tells which ones the server refuses.
    for (const QStringList &batch : std::as_const(refused))
        for (const QString &rowStatement : batch)
            runRow(rowStatement);
}

void RowStatementRunner::countLanded(const QStringList &batch)
{
    m_result.statementsExecuted += qint32(batch.size());
    m_result.rowsWritten += batch.size();
}

void RowStatementRunner::noteLost(const QString &why, qsizetype rows)
{
    // Whether the server kept a batch it was working on when the connection
    // went is unknown: its rows are in flight, not arrived, and never sent
    // again. So are the rows of a transaction not yet committed, which the
    // server undoes once it notices the connection gone.
    if (m_result.connectionLost.isEmpty())
        m_result.connectionLost = why;
    m_result.rowsInFlight += rows;
    for (const QStringList &batch : m_transaction.abandon())
        m_result.rowsInFlight += batch.size();
}

void RowStatementRunner::countChanged(const QStringList &batch, const QString &why)
{
    // Which of its rows the server changed it does not say: each counts as
    // refused, as it would alone, and goes where refused rows go.
    m_result.statementsExecuted += qint32(batch.size());
    m_result.statementsRefused += qint32(batch.size());
    m_result.rowsRefused += batch.size();
    if (m_result.firstRefusal.isEmpty())
        m_result.firstRefusal = why;
    if (m_refusedRow)
        for (const QString &rowStatement : batch)
            m_refusedRow(rowStatement, why);
}

void RowStatementRunner::sendAgain(const QList<QStringList> &batches)
{
    for (const QStringList &batch : batches) {
        if (!m_result.connectionLost.isEmpty()) {
            m_result.rowsNotSent += batch.size();
            continue;
        }
        if (batch.size() == 1) {
            runRow(batch.front());
            continue;
        }
        QString statement = m_prefix;
        for (qsizetype i = 0; i < batch.size(); ++i) {
            if (i > 0)
                statement += QLatin1Char(',');
            statement += QStringView(batch[i]).sliced(m_prefix.size(), batch[i].size() - m_prefix.size() - 1);
        }
        statement += QLatin1Char(';');
        const std::optional<QString> outcome = m_destination.execute(statement);
        if (!outcome) {
            countLanded(batch);
            continue;
        }
        if (m_destination.connectionLost()) {
            noteLost(*outcome, batch.size());
            continue;
        }
        if (m_destination.failedStatementLanded()) {
            countChanged(batch, *outcome);
            continue;
        }
        for (const QString &rowStatement : batch)
            runRow(rowStatement);
    }
}

void RowStatementRunner::commit()
{
    const RowTransaction::Outcome outcome = m_transaction.commit();
    if (!outcome.landed && m_destination.connectionLost()) {
        qsizetype rows = 0;
        for (const QStringList &batch : outcome.batches)
            rows += batch.size();
        noteLost(outcome.refusal, rows);
        return;
    }
    if (!outcome.landed) {
        sendAgain(outcome.batches);
        return;
    }
    for (const QStringList &batch : outcome.batches)
        countLanded(batch);
}

void RowStatementRunner::refuse(const QString &rowStatement, const QString &reason)
{
    ++m_result.rowsRefused;
    if (m_refusedRow)
        m_refusedRow(rowStatement, reason);
}

void RowStatementRunner::runRow(const QString &rowStatement)
{
    if (!m_result.connectionLost.isEmpty() || !m_result.destinationRefusal.isEmpty()) {
        ++m_result.rowsNotSent;
        return;
    }
    const std::optional<QString> refusal = m_runAlone(rowStatement);
    if (!refusal) {
        ++m_result.rowsWritten;
        return;
    }
    // The connection went with this statement: no refusal, and its fate unknown.
    if (!m_result.connectionLost.isEmpty()) {
        ++m_result.rowsInFlight;
        return;
    }
    ++m_result.rowsRefused;
    if (m_refusedRow)
        m_refusedRow(rowStatement, *refusal);
}
