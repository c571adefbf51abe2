/*
 * Every dialog call is recorded before it is answered, so the record is complete even when nothing
 * was queued. Questions draw on answers; the open, save and write-into dialogs share the one
 * fileNames queue, so names must be queued in the order the dialogs appear. Messages need no
 * answer.
 */
#include "support/ScriptedDialogs.h"

bool ScriptedDialogs::question(const QString &text)
{
    calls.append({QStringLiteral("question"), text, {}, {}});
    // Runs after the question is recorded and before the queue is looked at, so the callback can
    // still supply the answer.
    if (whileAsking)
        whileAsking(text);
    if (answers.isEmpty()) {
        ++unexpected;
        return false;
    }
    return answers.takeFirst();
}

void ScriptedDialogs::warning(const QString &text)
{
    calls.append({QStringLiteral("warning"), text, {}, {}});
}

void ScriptedDialogs::information(const QString &text)
{
    calls.append({QStringLiteral("information"), text, {}, {}});
}

void ScriptedDialogs::critical(const QString &text)
{
    calls.append({QStringLiteral("critical"), text, {}, {}});
}

QString ScriptedDialogs::openFileName(const QString &title, const QString &filter)
{
    calls.append({QStringLiteral("open"), title, filter, {}});
    // An empty name in the queue is a planned cancel; an empty queue returns the same value but is
    // counted.
    if (fileNames.isEmpty()) {
        ++unexpected;
        return QString();
    }
    return fileNames.takeFirst();
}

QString ScriptedDialogs::writeIntoFileName(const QString &title, const QString &filter)
{
    calls.append({QStringLiteral("write into"), title, filter, QString()});
    if (fileNames.isEmpty()) {
        ++unexpected;
        return QString();
    }
    return fileNames.takeFirst();
}

QString ScriptedDialogs::saveFileName(const QString &title, const QString &filter, const QString &proposed)
{
    calls.append({QStringLiteral("save"), title, filter, proposed});
    if (fileNames.isEmpty()) {
        ++unexpected;
        return QString();
    }
    return fileNames.takeFirst();
}

QStringList ScriptedDialogs::texts(const QString &kind) const
{
    QStringList result;
    for (const DialogCall &call : calls)
        if (call.kind == kind)
            result.append(call.text);
    return result;
}

QStringList ScriptedDialogs::transcript() const
{
    QStringList result;
    for (const DialogCall &call : calls)
        result.append(call.kind + QStringLiteral(": ") + call.text);
    return result;
}
