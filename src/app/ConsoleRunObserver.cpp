#include "app/ConsoleRunObserver.h"

#include "app/ConsoleMessages.h"
#include "app/InterruptFlag.h"
#include "app/TerminalProgressBar.h"
#include "run/LogText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// Often enough to look alive, rarely enough to cost nothing.
constexpr qint64 redrawMilliseconds = 100;
} // namespace

ConsoleRunObserver::ConsoleRunObserver(ConsoleMessages &messages, TerminalProgressBar *bar,
                                       QHash<QString, qint64> rowTotals)
    : m_messages(messages), m_bar(bar), m_rowTotals(std::move(rowTotals))
{
}

void ConsoleRunObserver::tableStarting(const QString &name)
{
    m_table = LogText::shown(name);
    m_rowsDone = 0;
    m_tableTime.start();
    redraw();
}

void ConsoleRunObserver::Progress(qint32 &)
{
    redraw();
}

void ConsoleRunObserver::ExecuteInfo(QString &StrSQL)
{
    // One insert statement per row: the statement's fixed opening tells a
    // row from the table's other statements.
    if (StrSQL.startsWith(QLatin1String("Insert into ")))
        ++m_rowsDone;
    if (m_bar && (!m_sinceDraw.isValid() || m_sinceDraw.elapsed() >= redrawMilliseconds))
        redraw();
}

void ConsoleRunObserver::rowStatementReported(const RowStatementSink::Text &)
{
    // Counted without its text, which nothing here reads.
    ++m_rowsDone;
    if (m_bar && (!m_sinceDraw.isValid() || m_sinceDraw.elapsed() >= redrawMilliseconds))
        redraw();
}

void ConsoleRunObserver::dumpFileFailed(const QString &message)
{
    if (m_bar)
        m_bar->clear();
    m_messages.error(message);
}

void ConsoleRunObserver::sourceDamaged(const QString &message)
{
    if (m_bar)
        m_bar->clear();
    m_messages.error(message);
}

void ConsoleRunObserver::logAppended(const QString &text)
{
    if (m_bar)
        m_bar->clear();
    writeLog(text);
}

void ConsoleRunObserver::writeLog(const QString &text)
{
    if (m_logCut)
        return;
    const QByteArray bytes = text.toUtf8();
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
            && std::fflush(stdout) == 0;
    if (written)
        return;
    const int error = errno;
    m_logCut = true;
    std::clearerr(stdout);
    m_messages.error(QStringLiteral("the log could not be written to stdout (%1); the run goes on, and the "
                                    "log is incomplete")
                             .arg(QString::fromLocal8Bit(std::strerror(error ? error : EIO))));
}

bool ConsoleRunObserver::exitConfirmed()
{
    return InterruptFlag::raised();
}

void ConsoleRunObserver::finish()
{
    if (m_bar)
        m_bar->clear();
}

void ConsoleRunObserver::redraw()
{
    if (!m_bar || m_table.isEmpty())
        return;
    const double seconds = double(m_tableTime.elapsed()) / 1000.0;
    const double rate = seconds > 0 ? double(m_rowsDone) / seconds : 0.0;
    m_bar->draw(m_table, m_rowsDone, m_rowTotals.value(m_table, -1), rate);
    m_sinceDraw.start();
}
