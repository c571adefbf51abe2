// What the main window talks to outside itself: the user's dialogs, the
// browser, the processing of pending events and the run's clock. Each one
// left null is the program's own; tests put in their scripted ones. None is
// owned by the window. workerPump alone has no program's own: it is called
// on the worker thread at each event point of the converter's work (after
// every row, say), where a test can hold the work at a moment it chooses.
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
    EventPump *workerPump = nullptr;
};
