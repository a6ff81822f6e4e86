#pragma once
// Which of the program's windows lies in front, and the windows that belong to another one.
//
// A window opened while a floating window (or one that belongs to it) is in front belongs to that
// window for the window system (its transient parent): a window manager keeps it in the floating
// window's layer and above it, with the keyboard, where it would otherwise open under the
// floating window. Windows opened from an ordinary window open above it anyway and stay apart from
// it. A tool window (the heads-up display) belongs to the window that is its parent widget and is
// raised with it, also where no window manager keeps it above.
class QWidget;

namespace vm::windows {

// The window the operator works in: the active window (a tool window stands for the window it
// belongs to), unless a floating window lies above it, which is then in front. Null when no
// window of the program is active.
QWidget* inFront();

// Makes `window` (a top-level window about to be shown) belong to the window in front when that
// floats or belongs to a floating window, and to none otherwise; an alert in front stands for the
// window it belongs to (it stays above the new window). A window with a parent widget belongs to
// that already.
void belongToOpener(QWidget& window);

// True when `window` belongs to `owner`, directly or through other windows.
bool belongsTo(const QWidget& window, const QWidget& owner);

// Raises the shown tool windows that belong to `window`, above it.
void raiseToolsOf(const QWidget& window);

}  // namespace vm::windows
