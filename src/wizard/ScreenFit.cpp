#include "wizard/ScreenFit.h"

#include <algorithm>

QRect ScreenFit::place(const QSize &wanted, const QMargins &frame, const QRect &available)
{
    const QSize room = available.size().shrunkBy(frame);
    const QSize size(std::min(wanted.width(), std::max(room.width(), 1)),
                     std::min(wanted.height(), std::max(room.height(), 1)));
    const QSize outer = size.grownBy(frame);
    // Centred where it fits; a side that does not fit starts at the area's edge.
    const int left = available.left() + std::max(0, (available.width() - outer.width()) / 2);
    const int top = available.top() + std::max(0, (available.height() - outer.height()) / 2);
    return QRect(QPoint(left + frame.left(), top + frame.top()), size);
}
