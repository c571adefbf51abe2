#include "connectivity/sqlserver/OdbcConnectionString.h"

#include "connectivity/access/DbError.h"


void OdbcConnectionString::addFixed(const QString &key, const QString &value)
{
    m_pairs.append({key, value});
}

void OdbcConnectionString::add(const QString &key, const QString &value, const QString &what)
{
    m_pairs.append({key, quote(value, m_quoting, what)});
}

QString OdbcConnectionString::toString() const
{
    // Every pair ends in ";": FreeTDS keeps the closing brace of a braced
    // value that ends the string as part of the value.
    QString text;
    for (const auto &[key, value] : m_pairs)
        text += key + QLatin1Char('=') + value + QLatin1Char(';');
    return text;
}

QString OdbcConnectionString::quote(const QString &value, Quoting quoting, const QString &what)
{
    const QChar close = QLatin1Char('}');
    if (quoting == Quoting::Standard)
        return QLatin1Char('{') + QString(value).replace(close, QStringLiteral("}}")) + close;

    // FreeTDS: without a "}" the braced form reads alike for both parsers.
    if (!value.contains(close))
        return QLatin1Char('{') + value + close;
    // With a "}", only the bare form reads alike: both take a bare value up to
    // the next ";", and only a leading "{" makes it braced. Outer blanks might
    // be trimmed by either.
    const bool bareIsSafe = !value.contains(QLatin1Char(';')) && !value.startsWith(QLatin1Char('{'))
            && value.trimmed() == value;
    if (bareIsSafe)
        return value;
    throw DbError(QStringLiteral("The FreeTDS ODBC driver cannot be given %1: it holds a \"}\" together with "
                                 "a \";\", a leading \"{\" or outer blanks.").arg(what));
}
