// Builds the ODBC connection string for SQL Server from fixed keys and outside
// values, so that no value can end its pair early and add keys of its own
// (another DRIVER for the driver manager to load, another SERVER to send the
// login to).
//
// Two parsers read the string and they disagree about braces. unixODBC's
// driver manager, and Microsoft's drivers, follow the ODBC rule: "{...}" with
// "}" written "}}". FreeTDS ends a braced value at the first "}" that a ";" or
// the end follows, and takes "}}" as two characters. A value is written in a
// form both read alike, and one that no form can carry is refused.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

class OdbcConnectionString
{
public:
    enum class Quoting {
        Standard,   // the driver follows the ODBC rule
        FreeTds,    // the driver is FreeTDS
    };

    explicit OdbcConnectionString(Quoting quoting) : m_quoting(quoting) {}

    // A key with a value of this system's own (a driver name, "7.4").
    void addFixed(const QString &key, const QString &value);
    // A key with an outside value: host, user, password. what names the
    // value in the error when it cannot be written ("the password"); the
    // value itself never appears in it. Throws DbError.
    void add(const QString &key, const QString &value, const QString &what);

    QString toString() const;

    // The form of one value; throws DbError when the value cannot be carried.
    static QString quote(const QString &value, Quoting quoting, const QString &what);

private:
    Quoting m_quoting;
    QList<QPair<QString, QString>> m_pairs;
};
