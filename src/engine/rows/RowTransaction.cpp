#include "engine/rows/RowTransaction.h"

#include "engine/core/StatementTarget.h"

#include <utility>

RowTransaction::RowTransaction(StatementTarget &destination, const SqlDialect::RowBatching &batching, bool batches)
    : m_destination(destination), m_batching(batching),
      m_groups(batches && batching.transactionRows > 0 && !batching.beginTransaction.isEmpty()),
      m_maxRows(batching.transactionRows)
{
}

void RowTransaction::beginIfClosed()
{
    if (!m_groups || m_open)
        return;
    m_open = !m_destination.execute(m_batching.beginTransaction).has_value();
}

void RowTransaction::keep(QStringList batch)
{
    Q_ASSERT(m_open);
    m_rows += batch.size();
    m_batches.append(std::move(batch));
}

RowTransaction::Outcome RowTransaction::commit()
{
    if (!m_open)
        return {true, {}, QString()};
    m_open = false;
    m_rows = 0;
    Outcome outcome{true, std::exchange(m_batches, {}), QString()};
    if (const std::optional<QString> refusal = m_destination.execute(m_batching.commitTransaction)) {
        outcome.refusal = *refusal;
        if (m_destination.connectionLost()) {
            // Nothing more can reach the server: whether the commit did is unknown.
            outcome.landed = false;
            return outcome;
        }
        // Whatever still stands of the transaction goes; a server that has
        // ended it already refuses the rollback, which changes nothing.
        m_destination.execute(m_batching.rollbackTransaction);
        outcome.landed = false;
    }
    return outcome;
}

QList<QStringList> RowTransaction::rollBack()
{
    if (!m_open)
        return {};
    m_open = false;
    m_rows = 0;
    // Refused too when the server has ended the transaction itself: either
    // way none of it stands.
    m_destination.execute(m_batching.rollbackTransaction);
    return std::exchange(m_batches, {});
}

QList<QStringList> RowTransaction::abandon()
{
    m_open = false;
    m_rows = 0;
    return std::exchange(m_batches, {});
}
