// Where the engine sends the statements it executes: the destination server.
#pragma once

#include <QString>
#include <optional>

class StatementTarget
{
public:
    virtual ~StatementTarget() = default;
    // Runs one statement. Returns the server's text when it refused it.
    virtual std::optional<QString> execute(const QString &sql) = 0;
};
