#pragma once
// Where a new window opens among the windows already on the screen: inside the screen's available
// area, hiding no other window's heading (its title bar; of the window the program is driven
// from, its menus and buttons too) and, where it can, none of the view the operator watches in
// the others nor the controls of that window, while leaving room below for the windows that may
// open after it, each a heading lower than the last. A pure function of rectangles, tested
// without a window system.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace vm::screens {

// The top of a window that no window manager frames, which a window opening over it leaves in
// sight as it would a title bar.
inline constexpr int kUnframedHeading = 24;

// A window on the screen: its frame, the part of it a new window leaves in sight whatever it
// costs, and the view in it that stays in sight where it can.
struct ShownWindow {
    QRect frame;
    QRect heading;
    QRect view;
};

// The window to place, frame included: its size, its smallest height, the height of its own
// heading and how many more windows may open after it.
struct NewWindow {
    QSize size;
    int minimumHeight = 0;
    int heading = kUnframedHeading;
    int toFollow = 0;
};

// The frame of `window` inside `area`, among `shown` (the one it opens beside last). Of the
// places tried (beside the last shown window: right of it, below, left, above; its heading's
// height down and right of it, as a cascade; then along the edges of everything on the screen,
// the nearest first), whole or with its height cut to the area's bottom, the first that in this
// order of weight: hides the least of the shown windows' headings; leaves the most of the room
// the windows to follow need below it (each a heading lower, the last at its smallest); hides
// the fewest columns of their views; needs the least height taken off; covers the least of
// `controls`. A frame larger than the area goes to its top left.
QRect clearPlace(const NewWindow& window, const std::vector<ShownWindow>& shown,
                 const std::vector<QRect>& controls, const QRect& area);

// The title bar of a window framed as `frame` around content at `content`: the frame above the
// content. Empty where no window manager frames the window.
QRect titleBar(const QRect& frame, const QRect& content);

}  // namespace vm::screens
