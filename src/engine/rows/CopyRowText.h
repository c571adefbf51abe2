// One row in PostgreSQL's COPY text format, made from the value list of the
// row's insert statement: the values in column order, separated by tabs, the
// line ended by a line feed, Null as \N, a backslash, tab or line break
// inside a value as its backslash escape. The insert statement stays the one
// truth of what a row is: its literals are only read back, never built anew,
// so the copy carries exactly what the statement would have.
#pragma once

#include <QString>
#include <QStringView>

namespace CopyRowText {

// Appends the row of valueList, the text between an insert statement's
// "values(" and its closing ");", to out. The literals it reads are NULL,
// quoted text ('...') and escape strings (E'...') with the escapes that
// mean the same in both places. Returns false, with out as it was, for any
// other form: that row is then sent as its insert statement.
bool append(QString &out, QStringView valueList);

} // namespace CopyRowText
