// Where a fixed-size window goes on a screen: its own size, centred in the
// screen's available area, wherever that area holds it with its frame; on a
// smaller area (a small screen, a large scale factor) shrunk to the area and
// placed at its top left corner, so that no part of it, title bar and
// buttons included, is ever off screen.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class ScreenFit
{
public:
    // The window's client area: its size and where it goes. frame is the
    // room the window manager adds around the client area (title bar, borders).
    static QRect place(const QSize &wanted, const QMargins &frame, const QRect &available);
};
