/*
 * Gathers row statements into chunks of copy text and keeps the destination loading one chunk
 * while the next fills. A full chunk first waits for the outcome of the one before it, then goes
 * out itself; a refused chunk is split until the refusal is narrowed to single rows, which run as
 * inserts. All outcomes end up in the shared result, whose connectionLost stops further copies.
 * The caller must end with finish(), or the last rows stay pending and the last chunk unsettled.
 */
#include "engine/rows/CopyRowRunner.h"

#include "engine/rows/CopyRowText.h"
#include "engine/rows/KeptStatement.h"
#include "engine/core/StatementTarget.h"
#include "engine/core/TableConversionResult.h"

#include <utility>

// The destination and the result are held by reference and must outlive the runner.
CopyRowRunner::CopyRowRunner(StatementTarget &destination, TableConversionResult &result,
                             std::function<void(const QString &)> runAlone, QString copyStatement, QString insertPrefix,
                             int maxRows, qsizetype maxCharacters)
    : m_destination(destination), m_result(result), m_runAlone(std::move(runAlone)),
      m_copyStatement(std::move(copyStatement)), m_prefix(std::move(insertPrefix)), m_maxRows(maxRows),
      m_maxCharacters(maxCharacters)
{
}

void CopyRowRunner::add(const QString &rowStatement)
{
    const qsizetype valuesFrom = m_prefix.size() + 1;   // after "values("
    // The size is tested before at(), so the index is in range, and the slice below cannot get a
    // negative length.
    const bool shaped = rowStatement.startsWith(m_prefix) && rowStatement.endsWith(QLatin1String(");"))
            && rowStatement.size() >= valuesFrom + 2 && rowStatement.at(m_prefix.size()) == u'(';
    if (!shaped
        || !CopyRowText::append(m_pending.text,
                                QStringView(rowStatement).sliced(valuesFrom, rowStatement.size() - valuesFrom - 2))) {
        // A row the copy cannot carry goes alone, after the rows before it.
        finish();
        runRow(rowStatement);
        return;
    }
    m_pending.statements.append(keptStatement(rowStatement));
    m_pending.ends.append(m_pending.text.size());
    // Tested after the row is in, so a chunk can pass the character limit by part of its last row.
    if (m_pending.statements.size() >= m_maxRows || m_pending.text.size() >= m_maxCharacters)
        startChunk();
}

void CopyRowRunner::finish()
{
    startChunk();
    settleStarted();
}

void CopyRowRunner::startChunk()
{
    if (m_pending.statements.isEmpty())
        return;
    // Settling comes first: it frees m_started for this chunk and brings connectionLost up to date
    // for the test below.
    settleStarted();
    // Rows after a lost connection are never sent.
    if (!m_result.connectionLost.isEmpty()) {
        m_result.rowsNotSent += m_pending.statements.size();
        m_pending = Chunk();
        return;
    }
    // A lone row gains nothing from a copy, and its insert gives the final answer at once.
    if (m_pending.statements.size() == 1) {
        runRow(m_pending.statements.front());
    } else {
        m_destination.startCopy(m_copyStatement, m_pending.text.toUtf8());
        m_started = std::exchange(m_pending, Chunk());
        m_inFlight = true;
    }
    m_pending = Chunk();
}

void CopyRowRunner::settleStarted()
{
    if (!m_inFlight)
        return;
    m_inFlight = false;
    const Chunk chunk = std::exchange(m_started, Chunk());
    const std::optional<QString> refusal = m_destination.awaitStarted();
    if (!refusal) {
        m_result.statementsExecuted += qint32(chunk.statements.size());
        m_result.rowsWritten += chunk.statements.size();
        return;
    }
    if (m_destination.connectionLost()) {
        noteLost(*refusal, chunk.statements.size());
        return;
    }
    replay(chunk, 0, chunk.statements.size());
}

void CopyRowRunner::replay(const Chunk &chunk, qsizetype from, qsizetype to)
{
    // Seven rows split into [0,3) and [3,7); three split into [0,1), which runs alone, and [1,3).
    const qsizetype middle = from + (to - from) / 2;
    for (const auto &[first, end] : {std::pair{from, middle}, std::pair{middle, to}}) {
        if (end - first == 1) {
            runRow(chunk.statements.at(first));
            continue;
        }
        if (end <= first)
            continue;
        if (!m_result.connectionLost.isEmpty()) {
            m_result.rowsNotSent += end - first;
            continue;
        }
        // With ends 4, 9 and 15, rows [1,3) start at 4 and take 15 - 4 = 11 characters.
        const qsizetype textFrom = first == 0 ? 0 : chunk.ends.at(first - 1);
        m_destination.startCopy(m_copyStatement,
                                QStringView(chunk.text).sliced(textFrom, chunk.ends.at(end - 1) - textFrom).toUtf8());
        const std::optional<QString> refusal = m_destination.awaitStarted();
        if (!refusal) {
            m_result.statementsExecuted += qint32(end - first);
            m_result.rowsWritten += end - first;
        } else if (m_destination.connectionLost()) {
            noteLost(*refusal, end - first);
        } else {
            replay(chunk, first, end);
        }
    }
}

// The first reason is kept; later calls only add their rows to the count.
void CopyRowRunner::noteLost(const QString &why, qsizetype rows)
{
    // Whether the server kept the chunk it was loading when the connection
    // went is unknown: its rows are in flight, and never sent again.
    if (m_result.connectionLost.isEmpty())
        m_result.connectionLost = why;
    m_result.rowsInFlight += rows;
}

void CopyRowRunner::runRow(const QString &rowStatement)
{
    m_runAlone(rowStatement);
}
