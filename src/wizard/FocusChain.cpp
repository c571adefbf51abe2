#include "wizard/FocusChain.h"

#include <QWidget>

namespace {

bool takesTabNow(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(widget->window());
}

} // namespace

QWidget *FocusChain::firstIn(QWidget *area)
{
    // The chain runs through the whole window; the area's own widgets need
    // not follow the area itself, so the walk starts at the window.
    QWidget *window = area->window();
    for (QWidget *widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        if (area->isAncestorOf(widget) && takesTabNow(widget))
            return widget;
    }
    return nullptr;
}

void FocusChain::putLast(const QList<QWidget *> &widgets)
{
    if (widgets.isEmpty())
        return;
    QWidget *window = widgets.first()->window();
    // The last widget of the chain that is not one of those to move.
    QWidget *last = nullptr;
    for (QWidget *widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        if (!widgets.contains(widget) && widget->focusPolicy() != Qt::NoFocus)
            last = widget;
    }
    for (QWidget *widget : widgets) {
        if (last)
            QWidget::setTabOrder(last, widget);
        last = widget;
    }
}
