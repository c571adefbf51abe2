#include "connectivity/access/SecretMask.h"

#include <QStringView>

namespace {

const QString mask = QStringLiteral("****");
const QString passwordKeys[] = {QStringLiteral("PWD"), QStringLiteral("Password")};

bool isKeyCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Where the next password key of the text starts, from a position on, and
// how long it is; -1 when there is none. A key is a word of its own: "XPWD"
// is another key.
qsizetype nextKey(const QString &text, qsizetype from, qsizetype *length)
{
    qsizetype first = -1;
    for (const QString &key : passwordKeys) {
        qsizetype at = from;
        while ((at = text.indexOf(key, at, Qt::CaseInsensitive)) >= 0) {
            const qsizetype end = at + key.size();
            if ((at == 0 || !isKeyCharacter(text.at(at - 1))) && (end == text.size() || !isKeyCharacter(text.at(end))))
                break;
            ++at;
        }
        if (at >= 0 && (first < 0 || at < first)) {
            first = at;
            *length = key.size();
        }
    }
    return first;
}

// Where the value that starts at from ends (one past it). A value whose end
// is missing (a text cut short) goes to the end of the text.
qsizetype valueEnd(const QString &text, qsizetype from)
{
    const qsizetype n = text.size();
    if (from >= n)
        return from;
    const QChar open = text.at(from);
    if (open == QLatin1Char('{')) {
        for (qsizetype i = from + 1; i < n; ++i) {
            if (text.at(i) != QLatin1Char('}'))
                continue;
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('}')) {
                ++i;
                continue;
            }
            return i + 1;
        }
        return n;
    }
    if (open == QLatin1Char('\'') || open == QLatin1Char('"')) {
        for (qsizetype i = from + 1; i < n; ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('\\')) {
                ++i;
                continue;
            }
            if (c != open)
                continue;
            if (i + 1 < n && text.at(i + 1) == open) {
                ++i;
                continue;
            }
            return i + 1;
        }
        return n;
    }
    qsizetype i = from;
    while (i < n && text.at(i) != QLatin1Char(';') && text.at(i) != QLatin1Char('\n') && text.at(i) != QLatin1Char('\r'))
        ++i;
    return i;
}

} // namespace

QString SecretMask::apply(QString text, const QString &secret)
{
    qsizetype from = 0;
    qsizetype keyLength = 0;
    qsizetype key;
    while ((key = nextKey(text, from, &keyLength)) >= 0) {
        qsizetype i = key + keyLength;
        while (i < text.size() && isBlank(text.at(i)))
            ++i;
        if (i == text.size() || text.at(i) != QLatin1Char('=')) {
            from = key + keyLength;   // the word, not a key of a connection string
            continue;
        }
        ++i;
        while (i < text.size() && isBlank(text.at(i)))
            ++i;
        qsizetype end = valueEnd(text, i);
        if (!secret.isEmpty() && QStringView(text).mid(i).startsWith(secret))
            end = std::max(end, i + secret.size());
        text.replace(i, end - i, mask);
        from = i + mask.size();
    }
    return text;
}
