// Text meant for the log, the report or a terminal, where names and values
// of the file and a server's words stand among the program's own. A file's
// text may hold anything: a line break that would forge a line of the log,
// an escape sequence a terminal would obey. Such characters are shown
// escaped (\n, \r, \t, \x1b, \u202e), never raw; the program's own line
// breaks are added around the text, never taken from it.
#pragma once

#include <QString>

namespace LogText {

// The text with every control character (C0, DEL, C1) and every character
// that reorders or hides what follows it (bidirectional overrides and
// isolates, the line and paragraph separators) written as an escape.
QString shown(const QString &text);

// A server's or provider's message for one line of ours: its line breaks
// become blanks, and whatever else it holds is shown().
QString oneLine(QString text);

} // namespace LogText
