// The wizard's dialogs as the program shows them: Qt's message boxes and file
// dialogs, modal to the main window, with the application title as caption.
// A file dialog opens whole within the screen, however large its own
// default size is at the screen's scale.
#pragma once

#include "wizard/WizardDialogs.h"

class QFileDialog;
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
    QString saveFileName(const QString &title, const QString &filter, const QString &proposed = QString()) override;
    QString writeIntoFileName(const QString &title, const QString &filter) override;

private:
    // Shows a file dialog within the owner's screen and returns its choice.
    QString chosenFile(QFileDialog &dialog);

    QWidget *m_owner;
};
