// A connection text read by OLE DB's rules: key=value pairs split at ';', keys
// trimmed and compared without regard to case, a value holding ';', a quote or
// outer blanks written between double (or single) quotes with the quote
// doubled inside.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

class ConnectionText
{
public:
    ConnectionText() = default;
    static ConnectionText parse(const QString &text);

    bool contains(const QString &key) const;
    QString value(const QString &key) const;    // empty when absent; the last one wins
    QString provider() const { return value(QStringLiteral("Provider")); }

    // The form of a value for a connection text: plain values stand as they
    // are, any other is quoted so that it reads back unchanged.
    static QString quoteValue(const QString &value);

private:
    QList<QPair<QString, QString>> m_pairs;
};
