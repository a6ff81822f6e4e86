#include "app/shell/HudPlace.h"

#include "platform/ui/Window.h"

#include <QEvent>

#include <algorithm>

namespace vm {

namespace {

// How far the heads-up display starts from the panadapter view's top and right edges.
constexpr int kHudInset = 24;
// How long after the operator's last move of the display it is put back inside the view (a
// window manager moves it step by step while it is dragged).
constexpr int kSettleMs = 400;
// How many of the places the display was put at are told from the operator's moves.
constexpr std::size_t kPlacesKept = 16;

}  // namespace

void HudPlace::follow(Window& main, QWidget& view, Window& hud) { new HudPlace(main, view, hud); }

HudPlace::HudPlace(Window& main, QWidget& view, Window& hud)
    : QObject(&hud), view_(&view), hud_(hud), fromRight_(kHudInset), fromTop_(kHudInset) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &HudPlace::replace);
    connect(&main, &Window::didMove, this, &HudPlace::replace);
    connect(&main, &Window::occlusionChanged, this, &HudPlace::exposed);
    connect(&hud, &Window::occlusionChanged, this, &HudPlace::exposed);
    connect(&hud, &Window::didMove, this, &HudPlace::hudMoved);
    view.installEventFilter(this);
    replace();
}

// At its distance from the view's top right corner, and wholly inside the view (its left and top
// edges inside when the view is smaller than the display).
void HudPlace::replace() {
    if (!view_) {
        return;
    }
    const QRect area(view_->mapToGlobal(QPoint(0, 0)), view_->size());
    const QSize size = hud_.frameGeometry().size();
    const int x = std::max(area.left(), std::min(area.right() + 1 - fromRight_ - size.width(),
                                                 area.right() + 1 - size.width()));
    const int y =
        std::max(area.top(), std::min(area.top() + fromTop_, area.bottom() + 1 - size.height()));
    const QPoint place(x, y);
    if (placed_.empty() || placed_.back() != place) {
        placed_.push_back(place);
        if (placed_.size() > kPlacesKept) {
            placed_.pop_front();
        }
    }
    if (hud_.frameGeometry().topLeft() != place) {
        hud_.move(place);
    }
}

// The display's frame is known once it is exposed, and the main window's place once it is: each
// exposure places the display again.
void HudPlace::exposed(bool visible) {
    if (visible) {
        replace();
    }
}

// A move of the exposed display to anywhere but where it was put is the operator's: its distance
// from the view's edges is kept from then on, and it comes back inside the view once the moves
// stop.
void HudPlace::hudMoved() {
    const QRect frame = hud_.frameGeometry();
    if (!view_ || hud_.isOccluded() || putThere(frame.topLeft())) {
        return;
    }
    const QRect area(view_->mapToGlobal(QPoint(0, 0)), view_->size());
    fromRight_ = area.right() - frame.right();
    fromTop_ = frame.top() - area.top();
    settle_.start();
}

bool HudPlace::putThere(QPoint topLeft) const {
    return std::find(placed_.begin(), placed_.end(), topLeft) != placed_.end();
}

bool HudPlace::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        replace();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vm
