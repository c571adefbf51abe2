// The progress of a run as a person reads it: which of the run's tables is in
// hand ("Table 3 of 9"), the rows done of that table's rows, the rows per
// second and the time left for the table. It is fed from what the run already
// reports (the start of each table, every statement, the percentage of the
// rows) and the row counts of the source's catalogue; the holder decides how
// often to show it, and due() says when a fresh text is worth showing.
#pragma once

#include <QString>

class TableProgress
{
public:
    // A new run of tableCount checked tables; nothing in hand yet.
    void startRun(int tableCount);
    // The next table starts. rowTotal: the source's row count, -1 when
    // unknown; withRows false when only its structure is converted.
    void startTable(qint64 rowTotal, bool withRows, qint64 nowMs);
    // A statement of the table, as the run reports it; each row has one.
    void statementReported(const QString &sql);
    // A row's insert statement, reported without its text.
    void rowReported() { ++m_rowStatements; }
    // The share of the table's rows done, in percent, as the converter reports it.
    void percentageDone(qint32 percentage);

    int tablePosition() const { return m_position; }
    qint64 rowsDone() const;

    // The text of the moment, "" before the first table.
    QString text(qint64 nowMs) const;
    // True at most once every interval: whether the text is worth showing
    // again now. Marks the moment as shown.
    bool due(qint64 nowMs);

    // How often a fresh text is shown, at most: a few times a second, so
    // that showing it costs the run nothing.
    static constexpr qint64 intervalMs = 250;
    // "1 s", "42 s", "3 min 05 s", "2 h 07 min"; whole seconds, rounded up.
    static QString duration(qint64 milliseconds);

private:
    int m_tables = 0;
    int m_position = 0;
    qint64 m_rowTotal = -1;
    bool m_withRows = true;
    qint64 m_rowStatements = 0;
    qint32 m_percentage = 0;
    qint64 m_startMs = 0;
    qint64 m_shownMs = -1;
};
