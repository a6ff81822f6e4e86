#pragma once
// The heads-up display's place at start: over the top right of the main window's first panadapter
// view, below the menus and controls. A window manager frames and places the windows only after
// they are mapped, and the main window may still move once it is on the screen (fitted into the
// screen with its frame known), so the display is placed again as the view moves or changes size
// until both windows are on the screen; from the event loop's next turn, or as soon as the display
// is moved from where it was put, the places of both windows are the operator's.
#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

namespace vm {

class Window;

class HudStartPlace : public QObject {
public:
    // Puts `hud` at its start place over `view` as the view is on the screen now.
    static void place(const QWidget& view, Window& hud);
    // Places `hud` now, and again until the start is over (see above). Nothing follows a `main`
    // window that is not shown. The watch is the display's child.
    static void follow(Window& main, QWidget& view, Window& hud);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HudStartPlace(Window& main, QWidget& view, Window& hud);
    void replace();
    void exposed(bool visible);
    void hudMoved();
    void end();

    QPointer<Window> main_;
    QPointer<QWidget> view_;
    Window& hud_;
    QPoint placed_;         // the display's frame's top left as last put
    bool placing_ = false;  // inside place(): the display's own move
    bool ended_ = false;
};

}  // namespace vm
