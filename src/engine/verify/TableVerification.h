// The outcome of reading a converted table back from the server and comparing
// it with its source: the rows on each side and how many of them the other
// side lacks.
#pragma once

#include <QString>
#include <algorithm>

struct TableVerification
{
    enum class State {
        NotChecked,   // not asked for, or nothing to compare (no rows copied, run cancelled)
        Verified,     // the same rows on both sides, every value equal
        Differs,      // some row of one side is not on the other
        Unreadable,   // the source or the server copy could not be read; error says why
    };

    State state = State::NotChecked;
    qint64 sourceRows = 0;
    // The server's rows less those its table held before the load, when it was kept.
    qint64 serverRows = 0;
    // Rows of the source not found on the server, and rows on the server not
    // found in the source; a row changed on the server counts once in each.
    // Exact while few rows differ; a lower bound when many do.
    qint64 rowsMissing = 0;
    qint64 rowsExtra = 0;
    // The first source row the server lacks, by its first column: "OrderID = 10250";
    // empty when none is missing or it could not be told cheaply.
    QString firstMissingRow;
    QString error;

    qint64 rowsDiffering() const { return std::max(rowsMissing, rowsExtra); }
};
