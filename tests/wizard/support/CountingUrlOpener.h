// A UrlOpener that only counts and remembers what it was asked to open.
#pragma once

#include "about/UrlOpener.h"

#include <QList>

class CountingUrlOpener : public UrlOpener
{
public:
    void openUrl(const QUrl &url) override { opened.append(url); }
    QList<QUrl> opened;
};
