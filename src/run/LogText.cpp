/*
 * Replaces control and direction-changing characters with visible escapes, one UTF-16 unit at a
 * time; oneLine first turns line breaks into blanks and hands the rest to shown.
 */
#include "run/LogText.h"

namespace {

bool isShownEscaped(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069)
            || c == 0x2028 || c == 0x2029 || c == 0x200e || c == 0x200f || c == 0x061c;
}

QString escapeOf(char16_t c)
{
    switch (c) {
    case u'\n': return QStringLiteral("\\n");
    case u'\r': return QStringLiteral("\\r");
    case u'\t': return QStringLiteral("\\t");
    default:
        return c <= 0xff ? QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'))
                         : QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
    }
}

} // namespace

QString LogText::shown(const QString &text)
{
    qsizetype first = 0;
    while (first < text.size() && !isShownEscaped(text[first].unicode()))
        ++first;
    if (first == text.size())
        return text;   // the common case: nothing to escape, no copy
    QString result = text.left(first);
    result.reserve(text.size() + 8);
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isShownEscaped(c))
            result += escapeOf(c);
        else
            result += QChar(c);
    }
    return result;
}

QString LogText::oneLine(QString text)
{
    // The pair goes first, so that a CR LF leaves one blank and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    // Trimming comes before escaping: a tab at the end is still whitespace here, but would stay as
    // a visible \t afterwards.
    return shown(text.trimmed());
}
