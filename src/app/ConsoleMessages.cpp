#include "app/ConsoleMessages.h"

#include <cstdio>

void ConsoleMessages::critical(const QString &text)
{
    error(m_context.isEmpty() ? text : m_context + QStringLiteral(": ") + text);
}

void ConsoleMessages::error(const QString &text)
{
    // A provider's text may run over several lines; stderr gets one.
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    ++m_shown;
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", m_program.toUtf8().constData(), line.trimmed().toUtf8().constData());
    std::fflush(stderr);
}
