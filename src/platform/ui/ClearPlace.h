#pragma once
// Where a new window opens beside the windows already on the screen: inside the screen's
// available area and over none of another window's controls (its menus, buttons and fields), so
// that a window that opens never hides what the operator works with. A pure function of
// rectangles, tested without a window system.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace vm::screens {

// The top left of a frame of `size` inside `area`, covering none of `controls`: beside `next`
// (right of it, below, left, above, each as near its top or left edge as the area allows), else
// inside `room` (a part of another window that holds no controls, such as its views), else
// wherever inside the area it covers the least of the controls (a frame larger than the area at
// the area's top left).
QPoint clearPlace(QSize size, const QRect& next, const QRect& room,
                  const std::vector<QRect>& controls, const QRect& area);

}  // namespace vm::screens
