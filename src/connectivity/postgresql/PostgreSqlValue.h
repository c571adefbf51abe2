// A value of a PostgreSQL result in the text format, as the access layer
// hands it on: whole numbers, Yes/No and floating-point numbers as such;
// binary as its bytes; decimals, dates, times and everything else as the
// server's text, which keeps every digit (the session's DateStyle is ISO).
#pragma once

#include <QVariant>

namespace PostgreSqlValue {

// The ADO type a column of the server's type (its oid) is shown as.
int adoTypeOf(unsigned int typeOid);

// The value of one field: text is the server's text of it, length its bytes.
QVariant fromText(const char *text, int length, unsigned int typeOid);

} // namespace PostgreSqlValue
