// Secrets for the command line: from an environment variable, or asked for on
// the terminal without echo. Never from an argument, which every user of the
// machine can read in the process list.
#pragma once

#include <QString>
#include <optional>

namespace PasswordInput {

// The value of the variable, or an empty text when it is unset.
QString fromEnvironment(const char *variable);
// Asks with the prompt on stderr and reads a line from the terminal with echo
// off. Nothing when there is no terminal to ask on.
std::optional<QString> ask(const QString &prompt);

} // namespace PasswordInput
