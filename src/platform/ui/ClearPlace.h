#pragma once
// Where a new window opens among the windows already on the screen: inside the screen's available
// area, hiding no other window's heading (its title bar), its own title bar out of the window it
// opens over (the program's main window), so that raising that window hides none of them, and,
// where it can, none of that window's controls and of what else is kept in sight (a heads-up
// display), nor the views the operator watches, while leaving room below for the windows that
// may open after it, each a heading lower than the last. A pure function of rectangles, tested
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

// The window the new ones open over, which the operator raises to work in it: its frame (none
// when it is not on the screen), what of it and beside it stays in sight where the screen has
// room (its title bar, menus and controls, the heads-up display) and its view.
struct MainWindow {
    QRect frame;
    std::vector<QRect> keptInSight;
    QRect view;
};

// The window to place, frame included: its size, its smallest size, the height of its own
// heading and how many more windows may open after it.
struct NewWindow {
    QSize size;
    QSize minimumSize;
    int heading = kUnframedHeading;
    int toFollow = 0;
};

// The frame of `window` inside `area`, among `shown` (the others opened over `main`, the last
// opened last) and over `main`. Of the places tried (beside the last shown window, or `main`
// when there is none: right of it, below, left, above; its heading's height down and right of
// it, as a cascade; then along the edges of everything on the screen, the nearest first), at its
// size and at its smallest, whole or with its height cut to the area's bottom, the first that in
// this order of weight: hides the least of the shown windows' headings; keeps the most of its
// own heading out of `main` (in sight once `main` is raised), with room out of it for the
// headings of the windows to follow in a cascade below its own; covers the least of what `main`
// keeps in sight; leaves the most of the room the windows to follow need below it (each a
// heading lower, the last at its smallest); hides the fewest columns of the views; is the least
// smaller than its size. A frame larger than the area goes to its top left.
QRect clearPlace(const NewWindow& window, const std::vector<ShownWindow>& shown,
                 const MainWindow& main, const QRect& area);

// The title bar of a window framed as `frame` around content at `content`: the frame above the
// content. Empty where no window manager frames the window.
QRect titleBar(const QRect& frame, const QRect& content);

}  // namespace vm::screens
