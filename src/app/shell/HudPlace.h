#pragma once
// The heads-up display's place: over the top right of the main window's first panadapter view,
// below the menus and controls, and inside the view wherever the main window goes. The display
// keeps its distance from the view's top and right edges: it moves with the main window, and it is
// put back inside the view when the view changes size, or when the operator has moved it partly
// or wholly out of the view (once the moves have stopped). A window manager frames and places the
// windows only after they are mapped, so until the display is first exposed its moves are not the
// operator's, and each exposure of either window places it again.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <deque>

class QWidget;

namespace vm {

class Window;

class HudPlace : public QObject {
public:
    // Places `hud` over `view` now, and keeps it there while `main` (the view's window) and the
    // view move and change size. The watch is the display's child.
    static void follow(Window& main, QWidget& view, Window& hud);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HudPlace(Window& main, QWidget& view, Window& hud);
    void replace();
    void exposed(bool visible);
    void hudMoved();
    bool putThere(QPoint topLeft) const;

    QPointer<QWidget> view_;
    Window& hud_;
    // The display's frame from the view's right and top edges, as started or as the operator put
    // it.
    int fromRight_;
    int fromTop_;
    // The places the display was last put at (its frame's top left), the latest last: the window
    // system reports each move of its own later, while the main window may have moved on.
    std::deque<QPoint> placed_;
    QTimer settle_;  // the operator's moves have stopped
};

}  // namespace vm
