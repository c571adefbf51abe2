// The converter's critical message box on the command line: one line on
// stderr, led by what the command was doing, so that "could not open the
// source 'x.mdb': <the provider's text>" reads on its own.
#pragma once

#include "converter/MessagePresenter.h"

class ConsoleMessages : public MessagePresenter
{
public:
    explicit ConsoleMessages(QString program) : m_program(std::move(program)) {}

    // What the next message is about; empty for nothing in particular.
    void setContext(const QString &context) { m_context = context; }
    void critical(const QString &text) override;
    // A line of the command's own.
    void error(const QString &text);

    int shownCount() const { return m_shown; }

private:
    QString m_program;
    QString m_context;
    int m_shown = 0;
};
