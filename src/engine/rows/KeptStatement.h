// A statement to be kept past the moment it was handed over (a batch's rows,
// a copy chunk's): a copy of just its length when the text it shares has
// much more room, so that a thousand kept rows do not each hold the room a
// row statement was built in.
#pragma once

#include <QString>

inline QString keptStatement(const QString &statement)
{
    if (statement.capacity() - statement.size() <= statement.size() / 4 + 16)
        return statement;
    return QString(statement.constData(), statement.size());
}
