// One line of stderr redrawn in place: the table being converted, a bar, the
// rows done of the table's rows and the rows per second. Only for a terminal;
// anything else would get a stream of carriage returns.
#pragma once

#include <QString>
#include <cstdio>

class TerminalProgressBar
{
public:
    explicit TerminalProgressBar(std::FILE *terminal) : m_terminal(terminal) {}

    // total < 0 when the table's row count is unknown.
    void draw(const QString &table, qint64 done, qint64 total, double rowsPerSecond);
    // Wipes the line, so that other output starts on a clean one.
    void clear();

private:
    int columns() const;

    std::FILE *m_terminal;
    bool m_shown = false;
};
