#include "app/ConsoleMessages.h"

#include "run/LogText.h"

#include <cstdio>

void ConsoleMessages::critical(const QString &text)
{
    error(m_context.isEmpty() ? text : m_context + QStringLiteral(": ") + text);
}

void ConsoleMessages::error(const QString &text)
{
    ++m_shown;
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", m_program.toUtf8().constData(), LogText::oneLine(text).toUtf8().constData());
    std::fflush(stderr);
}
