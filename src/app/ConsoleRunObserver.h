// The holder of a run on the command line: the log goes to stdout piece by
// piece as the run appends it (so an interrupted pipeline still shows what
// was done), the progress of the table in hand to the terminal's progress
// bar, dump file failures to stderr, and Ctrl-C answers ExitConfirmed.
#pragma once

#include "run/RunObserver.h"

#include <QElapsedTimer>
#include <QHash>

class ConsoleMessages;
class TerminalProgressBar;

class ConsoleRunObserver : public RunObserver
{
public:
    // bar is null without a terminal. rowTotals: the source's row count of
    // each table, as the catalogue gives it.
    ConsoleRunObserver(ConsoleMessages &messages, TerminalProgressBar *bar, QHash<QString, qint64> rowTotals);

    void tableStarting(const QString &name) override;
    void Progress(qint32 &ProgressStatus) override;
    void ExecuteInfo(QString &StrSQL) override;
    void rowStatementReported(const RowStatementSink::Text &statement) override;
    void dumpFileFailed(const QString &message) override;
    void sourceDamaged(const QString &message) override;
    void logAppended(const QString &text) override;
    bool exitConfirmed() override;

    // Wipes the bar of the last table.
    void finish();
    // Writes text to stdout, the log's stream. A stream the reader closed
    // (`tabvault convert ... | head -1`) does not stop the run: the first
    // failure is said once on stderr and logCut() is true from then on.
    void writeLog(const QString &text);
    bool logCut() const { return m_logCut; }

private:
    void redraw();

    ConsoleMessages &m_messages;
    TerminalProgressBar *m_bar;
    QHash<QString, qint64> m_rowTotals;
    QString m_table;
    qint64 m_rowsDone = 0;
    QElapsedTimer m_tableTime;
    QElapsedTimer m_sinceDraw;
    bool m_logCut = false;
};
