// What the holder of a run (the wizard's window, the command line) hears and
// answers while the run goes on. Calls arrive synchronously on the run's thread.
#pragma once

#include "engine/core/RowStatementSink.h"

#include <QString>

class RunObserver
{
public:
    virtual ~RunObserver() = default;
    // Before each checked table: "Processing table '<name>'" on the progress page.
    virtual void tableStarting(const QString &name) { Q_UNUSED(name); }
    // After a table is loaded, before it is read back and compared.
    virtual void tableVerifying(const QString &name) { Q_UNUSED(name); }
    // The converter's Progress event, passed on.
    virtual void Progress(qint32 &ProgressStatus) { Q_UNUSED(ProgressStatus); }
    // The converter's ExecuteInfo event, passed on after the run wrote the
    // statement to the dump file.
    virtual void ExecuteInfo(QString &StrSQL) { Q_UNUSED(StrSQL); }
    // The same for the insert statement of a row that went to the script
    // alone, which the run builds as UTF-8: its text is built only when
    // asked for. By default ExecuteInfo gets it, as for any statement.
    virtual void rowStatementReported(const RowStatementSink::Text &statement)
    {
        QString sql = statement.text();
        ExecuteInfo(sql);
    }
    // The source is damaged but opened: what can be read is converted. The
    // message is also in the log.
    virtual void sourceDamaged(const QString &message) { Q_UNUSED(message); }
    // The dump file could not be created or written; the message is also in the log.
    virtual void dumpFileFailed(const QString &message) { Q_UNUSED(message); }
    // Each piece of the log as it is appended, for a holder that shows the
    // log while the run goes on. The pieces joined are the outcome's log.
    virtual void logAppended(const QString &text) { Q_UNUSED(text); }
    // ExitConfirmed: read after every table; true stops the run.
    virtual bool exitConfirmed() = 0;
};
