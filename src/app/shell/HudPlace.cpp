#include "app/shell/HudPlace.h"

#include "platform/ui/Window.h"

#include <QEvent>

#include <algorithm>

namespace vm {

namespace {

// How far the heads-up display starts from the waterfall's top and right edges.
constexpr int kHudInset = 8;
// How long after the operator's last move of the display it is put back inside the view (a
// window manager moves it step by step while it is dragged).
constexpr int kSettleMs = 400;
// How many of the places the display was put at are told from the operator's moves.
constexpr std::size_t kPlacesKept = 16;

}  // namespace

void HudPlace::follow(Pan pan, Window& hud, PanAt panAt) {
    (new HudPlace(hud, std::move(panAt)))->belongTo(pan);
}

HudPlace::HudPlace(Window& hud, PanAt panAt) : QObject(&hud), hud_(hud), panAt_(std::move(panAt)) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &HudPlace::settled);
    connect(&hud, &Window::occlusionChanged, this, &HudPlace::exposed);
    connect(&hud, &Window::didMove, this, &HudPlace::hudMoved);
    // Closed and opened again, it comes back to its own place.
    connect(&hud, &Window::willClose, this, [this] { ownPlace_ = true; });
}

// The display becomes the tool window of `pan`'s window (shown again where it is, as a change of
// parent hides it) and follows that window and its view.
void HudPlace::belongTo(Pan pan) {
    for (const auto& connection : followed_) {
        disconnect(connection);
    }
    followed_.clear();
    for (QWidget* watched : {view_.data(), waterfall_.data()}) {
        if (watched) {
            watched->removeEventFilter(this);
        }
    }
    window_ = pan.window;
    view_ = pan.view;
    waterfall_ = pan.waterfall;
    if (!window_ || !view_ || !waterfall_) {
        return;
    }
    if (hud_.parentWidget() != window_) {
        const bool shown = hud_.isVisible();
        const QPoint at = hud_.pos();
        hud_.setParent(window_, hud_.windowFlags());
        hud_.move(at);
        if (shown) {
            hud_.show();
        }
    }
    followed_.push_back(connect(window_, &Window::didMove, this, &HudPlace::replace));
    followed_.push_back(connect(window_, &Window::occlusionChanged, this, &HudPlace::exposed));
    view_->installEventFilter(this);
    waterfall_->installEventFilter(this);
    replace();
}

// The operator's moves have stopped: over another panadapter's view the display goes with that
// window, at the place it was dropped; elsewhere it comes back inside its own view.
void HudPlace::settled() {
    const Pan under = panAt_ ? panAt_(hud_.frameGeometry().center()) : Pan{};
    if (under.window && under.view && under.waterfall && under.window != window_) {
        const QRect area =
            QRect(under.view->mapToGlobal(QPoint(0, 0)), under.view->size())
                .united(QRect(under.waterfall->mapToGlobal(QPoint(0, 0)), under.waterfall->size()));
        const QRect frame = hud_.frameGeometry();
        fromRight_ = area.right() - frame.right();
        fromTop_ = frame.top() - area.top();
        belongTo(under);
        return;
    }
    replace();
}

QPoint HudPlace::ownPlace(QRect view, QRect waterfall, QSize frameSize, int inset) {
    const int x = std::max(waterfall.left(), waterfall.right() + 1 - inset - frameSize.width());
    const int lowest = waterfall.bottom() + 1 - frameSize.height();
    const int y = std::max(view.top(), std::min(waterfall.top() + inset, lowest));
    return {x, y};
}

QRect HudPlace::viewArea() const { return {view_->mapToGlobal(QPoint(0, 0)), view_->size()}; }

QRect HudPlace::area() const {
    return viewArea().united(QRect(waterfall_->mapToGlobal(QPoint(0, 0)), waterfall_->size()));
}

// At its own place, or at the operator's distance from the views' top right corner, and wholly
// inside the views (its left and top edges inside when they are smaller than the display).
void HudPlace::replace() {
    if (!view_ || !waterfall_) {
        return;
    }
    const QRect area = this->area();
    const QSize size = hud_.frameGeometry().size();
    QPoint place;
    if (ownPlace_) {
        place =
            ownPlace(viewArea(), QRect(waterfall_->mapToGlobal(QPoint(0, 0)), waterfall_->size()),
                     size, kHudInset);
    } else {
        place.setX(std::max(area.left(), std::min(area.right() + 1 - fromRight_ - size.width(),
                                                  area.right() + 1 - size.width())));
        place.setY(std::max(area.top(),
                            std::min(area.top() + fromTop_, area.bottom() + 1 - size.height())));
    }
    framed_ = frameMargins();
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
// from the views' edges is kept from then on, and it comes back inside the views once the moves
// stop.
void HudPlace::hudMoved() {
    const QRect frame = hud_.frameGeometry();
    if (!view_ || !waterfall_ || hud_.isOccluded() || putThere(frame.topLeft())) {
        return;
    }
    // The window manager has framed the display since it was placed (its title bar and borders
    // now count in the frame): its own move, not the operator's; placed again with the frame.
    if (frameMargins() != framed_) {
        replace();
        return;
    }
    const QRect area = this->area();
    ownPlace_ = false;
    fromRight_ = area.right() - frame.right();
    fromTop_ = frame.top() - area.top();
    settle_.start();
}

bool HudPlace::operatorsPlace() const {
    return !hud_.isOccluded() && !putThere(hud_.frameGeometry().topLeft()) &&
           frameMargins() == framed_;
}

bool HudPlace::movedByOperator(const Window& hud) {
    for (QObject* child : hud.children()) {
        if (const auto* place = dynamic_cast<const HudPlace*>(child)) {
            return place->operatorsPlace();
        }
    }
    return true;
}

QMargins HudPlace::frameMargins() const {
    const QRect frame = hud_.frameGeometry();
    const QRect content = hud_.geometry();
    return {content.left() - frame.left(), content.top() - frame.top(),
            frame.right() - content.right(), frame.bottom() - content.bottom()};
}

bool HudPlace::putThere(QPoint topLeft) const {
    return std::find(placed_.begin(), placed_.end(), topLeft) != placed_.end();
}

bool HudPlace::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == view_ || watched == waterfall_) &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        replace();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vm
