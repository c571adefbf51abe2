// A batch is the row statements' value lists joined behind one prefix:
// "Insert into t values(1,'a');" and "Insert into t values(2,'b');" become
// "Insert into t values(1,'a'),(2,'b');". The row statements stay as they
// were reported; the batch is only ever what the server is sent.
#include "engine/RowStatementRunner.h"

#include "engine/StatementTarget.h"
#include "engine/TableConversionResult.h"

#include <algorithm>
#include <utility>

RowStatementRunner::RowStatementRunner(StatementTarget &destination, TableConversionResult &result,
                                       CountedRun runAlone, QString insertPrefix, int maxRows,
                                       qsizetype maxCharacters)
    : m_destination(destination), m_result(result), m_runAlone(std::move(runAlone)),
      m_prefix(std::move(insertPrefix)), m_maxRows(maxRows), m_maxCharacters(maxCharacters)
{
}

void RowStatementRunner::add(const QString &rowStatement)
{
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
    m_pending.append(rowStatement);
    if (m_pending.size() >= m_maxRows || m_batch.size() + 1 >= m_maxCharacters)
        startBatch();
}

void RowStatementRunner::finish()
{
    startBatch();
    settleStarted();
}

void RowStatementRunner::startBatch()
{
    if (m_pending.isEmpty())
        return;
    settleStarted();
    if (m_pending.size() == 1) {
        runRow(m_pending.front());
    } else {
        m_batch += QLatin1Char(';');
        m_destination.start(m_batch);
        m_started.swap(m_pending);
    }
    m_pending.clear();
    // A new text rather than the old one emptied: the old may still be
    // shared with what is on its way to the server.
    m_batch = QString();
    m_batch.reserve(m_maxCharacters > 0 ? std::min<qsizetype>(m_maxCharacters, 1 << 16) : 0);
}

void RowStatementRunner::settleStarted()
{
    if (m_started.isEmpty())
        return;
    const QStringList batch = std::exchange(m_started, QStringList());
    if (!m_destination.awaitStarted()) {
        m_result.statementsExecuted += qint32(batch.size());
        m_result.rowsWritten += batch.size();
        return;
    }
    // Nothing of a refused batch is left on the server: each row again on
    // its own tells which ones the server refuses.
    for (const QString &rowStatement : batch)
        runRow(rowStatement);
}

void RowStatementRunner::runRow(const QString &rowStatement)
{
    if (m_runAlone(rowStatement))
        ++m_result.rowsWritten;
}
