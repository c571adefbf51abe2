// The program's UrlOpener: Qt's desktop services. A failure (no browser, no
// handler for the address) is not reported; the About dialog stays as it is.
#pragma once

#include "about/UrlOpener.h"

class DesktopUrlOpener : public UrlOpener
{
public:
    void openUrl(const QUrl &url) override;
};
