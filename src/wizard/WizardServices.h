// What the main window talks to outside itself: the user's dialogs, the
// browser, the processing of pending events and the run's clock. Each one
// left null is the program's own; tests put in their scripted ones. None is
// owned by the window.
#pragma once

class EventPump;
class RunClock;
class UrlOpener;
class WizardDialogs;

struct WizardServices
{
    WizardDialogs *dialogs = nullptr;
    UrlOpener *urlOpener = nullptr;
    EventPump *pump = nullptr;
    RunClock *clock = nullptr;
};
