#pragma once
// Keeps a top-level window on the screen it opens on, whatever the scale: each time the window is
// shown its size is bounded by the screen's available area and it is moved inside that area, with
// its title bar on the screen; once the window system has framed it (a window manager adds a title
// bar and borders only after the window is mapped, and may move it while doing so), the same is
// done again with the frame now known. A window that was never placed (no stored frame, never
// moved) opens over the middle of the window it is opened from (the window in front), or of its
// screen when none is, rather than wherever the window system puts windows without a position
// (the top-left corner, over the other windows' menus, when there is no window manager, or a
// window manager's corner of the screen). It opens above the window it is opened from
// (windows::belongToOpener).
//
// The fitting itself is a pure function of rectangles, so that its rules are tested without a
// window system.
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>

class QScreen;
class QWidget;
class QWindow;

namespace vm {

namespace screens {

// The screen that holds the largest part of `frame`; the primary screen when none holds any.
QScreen* screenHolding(const QRect& frame);

// `content` (a window's content rectangle) moved, and shrunk where it must be, so that with
// `margins` of window frame around it, it lies inside `area`; never smaller than `minimum` (a
// window that cannot be smaller than the area keeps its top-left corner, and so its title bar, on
// the area).
QRect fitted(const QRect& content, const QMargins& margins, const QRect& area,
             const QSize& minimum = {});

}  // namespace screens

class ScreenPlacement : public QObject {
public:
    // Watches `window` (a top-level widget) from now on; the watch is the window's child and goes
    // with it.
    static void keep(QWidget& window);

    // Fits `window` on the available area of the screen that holds most of it, with the frame
    // the window system reports for it so far; a window that no screen holds any of (its screen
    // since removed, a frame from another set of screens) is moved to the middle of the primary
    // screen first.
    static void fit(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ScreenPlacement(QWidget& window);
    void shown();
    void watchHandle();

    QWidget& window_;
    QPointer<QWindow> handle_;
    bool placed_ = false;        // shown once (or placed by its owner) already
    bool frameUnknown_ = false;  // shown, and not yet exposed with the window system's frame
};

}  // namespace vm
