// Text meant for one line of the log or of stderr. A server's or provider's
// message may run over several lines; where it stands in a line of ours its
// line breaks become blanks.
#pragma once

#include <QString>

namespace LogText {

inline QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.trimmed();
}

} // namespace LogText
