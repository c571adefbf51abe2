// What a converter's holder gives it, made to be looked at: the critical
// messages it would show, and how often it let window events be processed.
#pragma once

#include "engine/core/EventPump.h"
#include "converter/MessagePresenter.h"

#include <QStringList>

class RecordingMessages : public MessagePresenter
{
public:
    void critical(const QString &text) override { shown.append(text); }
    QStringList shown;
};

class CountingPump : public EventPump
{
public:
    void processPendingEvents() override { ++count; }
    int count = 0;
};
