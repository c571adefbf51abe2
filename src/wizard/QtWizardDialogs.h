// The wizard's dialogs as the program shows them: Qt's message boxes and file
// dialogs, modal to the main window, with the application title as caption.
#pragma once

#include "wizard/WizardDialogs.h"

class QWidget;

class QtWizardDialogs : public WizardDialogs
{
public:
    explicit QtWizardDialogs(QWidget *owner) : m_owner(owner) {}

    bool question(const QString &text) override;
    void warning(const QString &text) override;
    void information(const QString &text) override;
    void critical(const QString &text) override;
    QString openFileName(const QString &title, const QString &filter) override;
    QString saveFileName(const QString &title, const QString &filter) override;

private:
    QWidget *m_owner;
};
