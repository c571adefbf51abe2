// How the wizard asks and tells the user things: its message boxes and its
// file dialogs. The program shows Qt's modal boxes; tests answer from a script.
// A MessagePresenter too, so that the converter's failures reach the same boxes.
#pragma once

#include "converter/MessagePresenter.h"

#include <QString>

class WizardDialogs : public MessagePresenter
{
public:
    // Question icon, Yes and No; true for Yes.
    virtual bool question(const QString &text) = 0;
    // Warning icon, OK: a page refuses to be left.
    virtual void warning(const QString &text) = 0;
    // Information icon, OK.
    virtual void information(const QString &text) = 0;
    // critical(text), from MessagePresenter: error icon, OK.

    // The standard open and save dialogs; an empty result means cancelled.
    // The filter is in Qt's form, "Name (*.a *.b);;Other (*)". The save
    // dialog starts at proposed where one is given, and asks before it
    // replaces a file.
    virtual QString openFileName(const QString &title, const QString &filter) = 0;
    virtual QString saveFileName(const QString &title, const QString &filter, const QString &proposed = QString()) = 0;
    // A file to write into, new or existing (a database file): a save
    // dialog that asks nothing of a file that is there, for it is not replaced.
    virtual QString writeIntoFileName(const QString &title, const QString &filter) = 0;
};
