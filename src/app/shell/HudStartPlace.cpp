#include "app/shell/HudStartPlace.h"

#include "platform/ui/Window.h"

#include <QEvent>

#include <algorithm>

namespace vm {

namespace {

// How far the heads-up display starts from the panadapter view's top and right edges.
constexpr int kHudInset = 24;

}  // namespace

void HudStartPlace::place(const QWidget& view, Window& hud) {
    const QPoint topLeft = view.mapToGlobal(QPoint(0, 0));
    const int right = topLeft.x() + view.width() - kHudInset;
    hud.move(std::max(topLeft.x(), right - hud.frameGeometry().width()), topLeft.y() + kHudInset);
}

void HudStartPlace::follow(Window& main, QWidget& view, Window& hud) {
    if (!main.isVisible()) {
        place(view, hud);
        return;
    }
    new HudStartPlace(main, view, hud);
}

HudStartPlace::HudStartPlace(Window& main, QWidget& view, Window& hud)
    : QObject(&hud), main_(&main), view_(&view), hud_(hud) {
    connect(&main, &Window::didMove, this, &HudStartPlace::replace);
    connect(&main, &Window::occlusionChanged, this, &HudStartPlace::exposed);
    connect(&hud, &Window::occlusionChanged, this, &HudStartPlace::exposed);
    connect(&hud, &Window::didMove, this, &HudStartPlace::hudMoved);
    connect(&main, &QObject::destroyed, this, &HudStartPlace::end);
    view.installEventFilter(this);
    replace();
}

void HudStartPlace::replace() {
    if (ended_ || !view_) {
        return;
    }
    placing_ = true;
    place(*view_, hud_);
    placing_ = false;
    placed_ = hud_.frameGeometry().topLeft();
}

// The display's frame is known once it is exposed, and the main window's place once it is: each
// exposure places the display again. Once both are on the screen, whatever moves the main window
// while this exposure is handled (its fitting into the screen) still moves the display with it.
void HudStartPlace::exposed(bool visible) {
    if (!visible || ended_) {
        return;
    }
    replace();
    if (main_ && !main_->isOccluded() && !hud_.isOccluded()) {
        QMetaObject::invokeMethod(this, &HudStartPlace::end, Qt::QueuedConnection);
    }
}

// The window manager frames the display before it is exposed; a move of the exposed display to
// anywhere but its start place is the operator's (or the screen's edge), and ends the start.
void HudStartPlace::hudMoved() {
    if (!placing_ && !hud_.isOccluded() && hud_.frameGeometry().topLeft() != placed_) {
        end();
    }
}

void HudStartPlace::end() {
    if (ended_) {
        return;
    }
    ended_ = true;
    if (view_) {
        view_->removeEventFilter(this);
    }
    deleteLater();
}

bool HudStartPlace::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        replace();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vm
