// The wizard's dialogs answered from a script: every message box and file
// dialog is recorded, questions take their answers from a queue, file dialogs
// their names. A question or dialog with nothing queued counts as unexpected
// and is answered No or cancelled.
#pragma once

#include "wizard/WizardDialogs.h"

#include <QList>
#include <QStringList>
#include <functional>

struct DialogCall
{
    QString kind;     // "question", "warning", "information", "critical", "open", "save", "write into"
    QString text;     // the message, or the dialog's title
    QString filter;   // file dialogs only
    QString proposed; // the name a save dialog starts at
};

class ScriptedDialogs : public WizardDialogs
{
public:
    bool question(const QString &text) override;
    void warning(const QString &text) override;
    void information(const QString &text) override;
    void critical(const QString &text) override;
    QString openFileName(const QString &title, const QString &filter) override;
    QString saveFileName(const QString &title, const QString &filter, const QString &proposed = QString()) override;
    QString writeIntoFileName(const QString &title, const QString &filter) override;

    // The texts of the calls of one kind, in order.
    QStringList texts(const QString &kind) const;
    // Every call as "kind: text", for readable failure messages.
    QStringList transcript() const;
    void clear() { calls.clear(); unexpected = 0; }

    QList<DialogCall> calls;
    QList<bool> answers;
    QStringList fileNames;
    int unexpected = 0;
    // Runs while a question is on the screen, before it is answered.
    std::function<void(const QString &)> whileAsking;
};
