#include "run/TableProgress.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

// The rate is shown once the table has run long enough for it to mean something.
constexpr qint64 rateAfterMs = 500;

QString tr(const char *text)
{
    return QCoreApplication::translate("TableProgress", text);
}

} // namespace

void TableProgress::startRun(int tableCount)
{
    *this = TableProgress();
    m_tables = tableCount;
}

void TableProgress::startTable(qint64 rowTotal, bool withRows, qint64 nowMs)
{
    ++m_position;
    m_rowTotal = rowTotal;
    m_withRows = withRows;
    m_rowStatements = 0;
    m_percentage = 0;
    m_startMs = nowMs;
    m_shownMs = -1;
}

void TableProgress::statementReported(const QString &sql)
{
    // Every row is one insert statement; the table's other statements
    // (drop, create, key, indexes) are not.
    if (sql.startsWith(QLatin1String("Insert into ")))
        ++m_rowStatements;
}

void TableProgress::percentageDone(qint32 percentage)
{
    if (percentage >= 0 && percentage <= 100)
        m_percentage = percentage;
}

qint64 TableProgress::rowsDone() const
{
    // The statements counted are exact; the percentage stands in for them
    // where a table's rows are not reported one by one.
    qint64 done = m_rowStatements;
    if (m_rowTotal > 0)
        done = std::max(done, m_rowTotal * m_percentage / 100);
    return m_rowTotal >= 0 ? std::min(done, m_rowTotal) : done;
}

QString TableProgress::text(qint64 nowMs) const
{
    if (m_position == 0)
        return QString();
    const QString table = tr("Table %1 of %2").arg(m_position).arg(std::max(m_tables, m_position));
    if (!m_withRows)
        return table + tr(": structure only");

    const qint64 done = rowsDone();
    QString text = table + QStringLiteral(": ")
            + (m_rowTotal >= 0 ? tr("%1 of %2 rows").arg(done).arg(m_rowTotal) : tr("%1 rows").arg(done));
    const qint64 elapsed = nowMs - m_startMs;
    if (elapsed < rateAfterMs || done == 0)
        return text;
    const double perSecond = double(done) * 1000.0 / double(elapsed);
    text += tr(", %1 rows/s").arg(qint64(perSecond + 0.5));
    if (m_rowTotal > done)
        text += tr(", %1 left").arg(duration(qint64(double(m_rowTotal - done) * 1000.0 / perSecond)));
    return text;
}

bool TableProgress::due(qint64 nowMs)
{
    if (m_shownMs >= 0 && nowMs - m_shownMs < intervalMs)
        return false;
    m_shownMs = nowMs;
    return true;
}

QString TableProgress::duration(qint64 milliseconds)
{
    const qint64 seconds = std::max<qint64>(1, (milliseconds + 999) / 1000);
    if (seconds < 60)
        return tr("%1 s").arg(seconds);
    if (seconds < 3600)
        return tr("%1 min %2 s").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    const qint64 minutes = (seconds + 59) / 60;
    return tr("%1 h %2 min").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}
