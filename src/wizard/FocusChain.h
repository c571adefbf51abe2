// The keyboard's walk through a window: where it starts inside one part of
// the window, and a row of buttons kept at its end whatever else the window
// holds, so that Tab visits a page from top to bottom before the buttons.
#pragma once

#include <QList>

class QWidget;

class FocusChain
{
public:
    // The first widget inside area, in Tab order, that Tab would stop at now:
    // taking focus by Tab, enabled and shown once its window is. Null when
    // there is none.
    static QWidget *firstIn(QWidget *area);
    // Moves the widgets, in the order given, to the end of their window's Tab order.
    static void putLast(const QList<QWidget *> &widgets);
};
