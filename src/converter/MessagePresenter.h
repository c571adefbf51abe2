// How the converter shows a failure: a message box with the critical icon, an
// OK button and the application title. The holder decides what that is.
#pragma once

#include <QString>

class MessagePresenter
{
public:
    virtual ~MessagePresenter() = default;
    virtual void critical(const QString &text) = 0;
};
