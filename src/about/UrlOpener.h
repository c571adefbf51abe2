// Opens a web address in the desktop's browser. An interface so that the About
// dialog can be tested without starting a browser.
#pragma once

#include <QUrl>

class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual void openUrl(const QUrl &url) = 0;
};
