#include "platform/ui/ScreenPlacement.h"

#include "platform/ui/WindowOrder.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace vm {

namespace screens {

QScreen* screenHolding(const QRect& frame) {
    QScreen* best = nullptr;
    long long bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->geometry().intersected(frame);
        const long long area = shared.isEmpty() ? 0 : 1LL * shared.width() * shared.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}

QRect fitted(const QRect& content, const QMargins& margins, const QRect& area,
             const QSize& minimum) {
    const QSize room(area.width() - margins.left() - margins.right(),
                     area.height() - margins.top() - margins.bottom());
    const QSize size = content.size().boundedTo(room).expandedTo(minimum);
    QRect frame(content.topLeft() - QPoint(margins.left(), margins.top()), size.grownBy(margins));
    // The bottom and right edges first, so that a frame larger than the area keeps its top-left
    // corner (and the title bar) on it.
    if (frame.right() > area.right()) {
        frame.moveRight(area.right());
    }
    if (frame.bottom() > area.bottom()) {
        frame.moveBottom(area.bottom());
    }
    frame.moveLeft(std::max(frame.left(), area.left()));
    frame.moveTop(std::max(frame.top(), area.top()));
    return {frame.topLeft() + QPoint(margins.left(), margins.top()), size};
}

}  // namespace screens

void ScreenPlacement::keep(QWidget& window) {
    auto* placement = new ScreenPlacement(window);
    window.installEventFilter(placement);
}

ScreenPlacement::ScreenPlacement(QWidget& window) : QObject(&window), window_(window) {}

void ScreenPlacement::fit(QWidget& window) {
    const QWindow* handle = window.windowHandle();
    const QMargins margins = handle ? handle->frameMargins() : QMargins();
    const QRect content = window.geometry();
    const QRect frame = content.marginsAdded(margins);
    const QScreen* screen = screens::screenHolding(frame);
    if (!screen) {
        return;
    }
    const QRect area = screen->availableGeometry();
    QRect moved = content;
    if (!screen->geometry().intersects(frame)) {
        moved.moveCenter(area.center());  // on no screen (one since removed): in the middle
    }
    const QRect inside = screens::fitted(moved, margins, area, window.minimumSize());
    if (inside != content) {
        window.setGeometry(inside);
    }
}

void ScreenPlacement::shown() {
    if (!placed_ && !window_.testAttribute(Qt::WA_Moved)) {
        // Over the window it is opened from, else in the middle of the screen the program is
        // used on (fitted into the screen below).
        const QWidget* opener = windows::inFront();
        const QWindow* focus = QGuiApplication::focusWindow();
        const QScreen* screen = focus ? focus->screen() : QGuiApplication::primaryScreen();
        QRect centred(QPoint(), window_.size());
        if (opener && opener != &window_) {
            centred.moveCenter(opener->frameGeometry().center());
            window_.setGeometry(centred);
        } else if (screen) {
            centred.moveCenter(screen->availableGeometry().center());
            window_.setGeometry(centred);
        }
    }
    placed_ = true;
    fit(window_);
    windows::belongToOpener(window_);
    watchHandle();
    frameUnknown_ = true;
}

// A change of the window's flags may give it a new platform window.
void ScreenPlacement::watchHandle() {
    QWindow* handle = window_.windowHandle();
    if (handle == handle_) {
        return;
    }
    if (handle_) {
        handle_->removeEventFilter(this);
    }
    handle_ = handle;
    if (handle_) {
        handle_->installEventFilter(this);
    }
}

bool ScreenPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Show && !event->spontaneous()) {
        shown();
    } else if (watched == handle_ && event->type() == QEvent::Expose && frameUnknown_ &&
               handle_->isExposed()) {
        // Framed and mapped: the window manager's frame is known now.
        frameUnknown_ = false;
        fit(window_);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vm
