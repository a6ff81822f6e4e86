#pragma once
// The heads-up display's place: over the main window's panadapter and waterfall views, below the
// menus and controls, and inside the two views wherever the window goes. It starts at the top
// right of the waterfall, where it covers none of the panadapter's slice flags, slice lines and
// level labels, at every size of the window (over the panadapter's bottom only when the waterfall
// is too low to hold it). Moved there by the operator, it keeps its distance from the views' top
// and right edges instead: it moves with the window, and it is put back inside the views when they
// change size, or when the operator has moved it partly or wholly out of them (once the moves have
// stopped); closed and opened again, it is at its own place. Dropped by the operator over another
// panadapter window's views, it becomes that window's tool window and follows it from then on. A
// window manager frames and places the windows only after they are mapped, so until the display is
// first exposed its moves are not the operator's, and each exposure of either window places it
// again.
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace vm {

class Window;

class HudPlace : public QObject {
public:
    // A panadapter window, its panadapter view and the waterfall view under it.
    struct Pan {
        Window* window = nullptr;
        QWidget* view = nullptr;
        QWidget* waterfall = nullptr;
    };
    // The panadapter whose shown views hold a point of the screen, if any.
    using PanAt = std::function<Pan(QPoint)>;

    // Places `hud` (a tool window of `pan`'s window) over `pan`'s view now, and keeps it there
    // while the window and the view move and change size. The watch is the display's child.
    static void follow(Pan pan, Window& hud, PanAt panAt);

    // True when the exposed display lies where the operator moved it: neither at a place the
    // program put it nor where the window manager's framing moved it. A display that no place
    // follows is moved by the operator only.
    static bool movedByOperator(const Window& hud);

    // The top left of the display's frame (of `frameSize`) at its own place in views lying at
    // `view` and `waterfall` on the screen: `inset` in from the waterfall's top right corner,
    // moved up only as far as the waterfall is too low for it, and never above the panadapter.
    static QPoint ownPlace(QRect view, QRect waterfall, QSize frameSize, int inset);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HudPlace(Window& hud, PanAt panAt);
    void belongTo(Pan pan);
    void settled();
    void replace();
    void exposed(bool visible);
    void hudMoved();
    bool operatorsPlace() const;
    bool putThere(QPoint topLeft) const;
    QMargins frameMargins() const;
    // The two views on the screen: the panadapter's, and both.
    QRect viewArea() const;
    QRect area() const;

    QPointer<Window> window_;
    QPointer<QWidget> view_;
    QPointer<QWidget> waterfall_;
    Window& hud_;
    PanAt panAt_;
    std::vector<QMetaObject::Connection> followed_;
    // The display's frame from the views' right and top edges, as the operator put it; at its own
    // place until then.
    bool ownPlace_ = true;
    int fromRight_ = 0;
    int fromTop_ = 0;
    // The places the display was last put at (its frame's top left), the latest last: the window
    // system reports each move of its own later, while the main window may have moved on.
    std::deque<QPoint> placed_;
    QMargins framed_;  // the window manager's frame around the display when it was last placed
    QTimer settle_;    // the operator's moves have stopped
};

}  // namespace vm
