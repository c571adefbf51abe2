// The one error of the access layer. Like an ADO error it carries the
// provider's description, which the converter shows to the user as it stands;
// so a description never holds a password.
#pragma once

#include <QString>
#include <stdexcept>

class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &description)
        : std::runtime_error(description.toStdString()), m_description(description) {}

    // A statement the server carried out, but not as it was sent (it raised
    // warnings): a failure whose rows are nevertheless on the server, so it
    // must never be sent again.
    static DbError landedChanged(const QString &description)
    {
        DbError error(description);
        error.m_landed = true;
        return error;
    }

    // The connection to the server is gone (the server stopped, the network
    // failed, it did not answer within the connection's time): not a
    // refusal of the statement, whose fate is unknown, and nothing sent
    // after it can arrive.
    static DbError connectionLost(const QString &description)
    {
        DbError error(description);
        error.m_connectionLost = true;
        return error;
    }

    // The server stopped the statement because it was asked to (a cancel).
    static DbError interrupted(const QString &description)
    {
        DbError error(description);
        error.m_interrupted = true;
        return error;
    }

    const QString &description() const { return m_description; }
    bool statementLanded() const { return m_landed; }
    bool statementInterrupted() const { return m_interrupted; }
    bool lostConnection() const { return m_connectionLost; }

private:
    QString m_description;
    bool m_landed = false;
    bool m_connectionLost = false;
    bool m_interrupted = false;
};
