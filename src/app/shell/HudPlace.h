#pragma once
// The heads-up display's place: over the top right of the main window's panadapter view, below
// the menus and controls, and inside the view wherever the window goes. The display keeps its
// distance from the view's top and right edges: it moves with the window, and it is put back
// inside the view when the view changes size, or when the operator has moved it partly or wholly
// out of the view (once the moves have stopped). Dropped by the operator over another panadapter
// window's view, it becomes that window's tool window and follows it from then on. A window
// manager frames and places the windows only after they are mapped, so until the display is first
// exposed its moves are not the operator's, and each exposure of either window places it again.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace vm {

class Window;

class HudPlace : public QObject {
public:
    // A panadapter window and its view.
    struct Pan {
        Window* window = nullptr;
        QWidget* view = nullptr;
    };
    // The panadapter whose shown view holds a point of the screen, if any.
    using PanAt = std::function<Pan(QPoint)>;

    // Places `hud` (a tool window of `pan`'s window) over `pan`'s view now, and keeps it there
    // while the window and the view move and change size. The watch is the display's child.
    static void follow(Pan pan, Window& hud, PanAt panAt);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HudPlace(Window& hud, PanAt panAt);
    void belongTo(Pan pan);
    void settled();
    void replace();
    void exposed(bool visible);
    void hudMoved();
    bool putThere(QPoint topLeft) const;

    QPointer<Window> window_;
    QPointer<QWidget> view_;
    Window& hud_;
    PanAt panAt_;
    std::vector<QMetaObject::Connection> followed_;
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
