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

    const QString &description() const { return m_description; }

private:
    QString m_description;
};
