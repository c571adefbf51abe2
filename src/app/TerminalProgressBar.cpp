#include "app/TerminalProgressBar.h"

#include <sys/ioctl.h>
#include <unistd.h>

int TerminalProgressBar::columns() const
{
    winsize size{};
    if (ioctl(fileno(m_terminal), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

void TerminalProgressBar::draw(const QString &table, qint64 done, qint64 total, double rowsPerSecond)
{
    constexpr int barWidth = 24;
    QString counts;
    QString bar;
    if (total > 0) {
        const int filled = int(std::min<qint64>(barWidth, done * barWidth / total));
        bar = QLatin1Char('[') + QString(filled, QLatin1Char('#')) + QString(barWidth - filled, QLatin1Char('.'))
                + QStringLiteral("] ");
        counts = QStringLiteral("%1 of %2 rows").arg(done).arg(total);
    } else {
        counts = QStringLiteral("%1 rows").arg(done);
    }
    counts += QStringLiteral(", %1 rows/s").arg(qint64(rowsPerSecond + 0.5));

    // The name gives way first when the terminal is narrow.
    const int room = columns() - 1 - int(bar.size() + counts.size()) - 2;
    QString name = table;
    if (room < 4)
        name.clear();
    else if (name.size() > room)
        name = name.left(room - 1) + QChar(0x2026);
    const QString line = name.isEmpty() ? bar + counts : name + QStringLiteral("  ") + bar + counts;
    std::fprintf(m_terminal, "\r\033[K%s", line.left(columns() - 1).toUtf8().constData());
    std::fflush(m_terminal);
    m_shown = true;
}

void TerminalProgressBar::clear()
{
    if (!m_shown)
        return;
    std::fputs("\r\033[K", m_terminal);
    std::fflush(m_terminal);
    m_shown = false;
}
