// Runs the row statements of one table as chunks of rows in the
// destination's copy format, where the destination and the dialect have one:
// thousands of rows a round trip, and the server parses no statement per row.
// The outcome it counts is that of each row statement as reported, exactly
// as RowStatementRunner counts it: a chunk the server accepts counts all its
// rows as executed and written; a refused chunk has left nothing behind and
// is sent again in halves, and each half that is refused again in halves,
// down to single rows, which go as their own insert statements, so that
// every refused row is counted and described by the server's answer to its
// statement, and every other row lands. A chunk is sent ahead and settled
// before the next one goes, so the server loads one while the next is made.
// A chunk out when the connection goes is in flight: neither landed nor
// refused, and never sent again, nor is anything after it.
#pragma once

#include "engine/rows/RowStatementRunner.h"

#include <QList>
#include <QString>
#include <QStringList>

class StatementTarget;
struct TableConversionResult;

class CopyRowRunner
{
public:
    // copyStatement: the statement that starts a copy into the table;
    // insertPrefix: what every row statement starts with, before its
    // parenthesised values; runAlone runs one row statement on its own and
    // counts its outcome, as the row runner counts every row.
    CopyRowRunner(StatementTarget &destination, TableConversionResult &result, std::function<void(const QString &)> runAlone,
                  QString copyStatement, QString insertPrefix, int maxRows, qsizetype maxCharacters);

    void add(const QString &rowStatement);
    void finish();

private:
    struct Chunk
    {
        QStringList statements;   // the rows' insert statements
        QString text;             // their copy lines
        QList<qsizetype> ends;    // where each row's line ends in text
    };

    void startChunk();
    void settleStarted();
    // Sends rows [from, to) of a refused chunk again, halving what is refused.
    void replay(const Chunk &chunk, qsizetype from, qsizetype to);
    void runRow(const QString &rowStatement);
    // The connection went while rows were out: the table stops there.
    void noteLost(const QString &why, qsizetype rows);

    StatementTarget &m_destination;
    TableConversionResult &m_result;
    std::function<void(const QString &)> m_runAlone;
    const QString m_copyStatement;
    const QString m_prefix;
    const int m_maxRows;
    const qsizetype m_maxCharacters;
    Chunk m_pending;
    // The chunk sent ahead, whose outcome is not known yet; at most one.
    Chunk m_started;
    bool m_inFlight = false;
};
