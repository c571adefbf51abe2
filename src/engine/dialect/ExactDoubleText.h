// A double as an SQL expression that any reader computes to the same bits:
// its integer significand, made a real, times or divided by powers of two,
// each an integer literal. Every step is exact, as each intermediate value
// is representable, so the result does not depend on how a server turns
// decimal text into a double. SQLite's own reading of decimal text is off
// by one unit in the last place for some values; readsBackInSqlite() tells
// which, by the steps SQLite (3.40, the one this system ships with) takes.
#pragma once

#include <QString>

namespace ExactDoubleText {

// Appends the expression of value, "CAST(m AS REAL)/2^k" or "*2^k" with 2^k
// written as one or more factors; false, with nothing appended, for a value
// that is not finite.
bool append(QString &out, double value);

// True when SQLite reads the decimal text (ASCII: [-]digits[.digits][e[-]digits])
// back to exactly value.
bool readsBackInSqlite(const char *text, int length, double value);

} // namespace ExactDoubleText
