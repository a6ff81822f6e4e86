#include "platform/ui/Window.h"

#include "platform/core/Defaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ClearPlace.h"
#include "platform/ui/ScreenPlacement.h"
#include "platform/ui/WindowOrder.h"

#include <QCloseEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vm {

namespace {

constexpr std::chrono::milliseconds kFrameSaveDelay{500};

std::optional<QRect> frameFrom(const PlistArray& values) {
    if (values.size() != 4) {
        return std::nullopt;
    }
    double v[4];
    for (std::size_t i = 0; i < 4; ++i) {
        if (auto* real = values[i].get<double>()) {
            v[i] = *real;
        } else if (auto* whole = values[i].get<std::int64_t>()) {
            v[i] = double(*whole);
        } else {
            return std::nullopt;
        }
        if (!std::isfinite(v[i]) || std::abs(v[i]) > 1e6) {
            return std::nullopt;
        }
    }
    if (v[2] < 1 || v[3] < 1) {
        return std::nullopt;
    }
    return QRect(int(std::lround(v[0])), int(std::lround(v[1])), int(std::lround(v[2])),
                 int(std::lround(v[3])));
}

}  // namespace

Window::Window(QWidget* parent)
    : QMainWindow(parent), frameSave_(kFrameSaveDelay, [this] { saveFrame(); }) {
    ScreenPlacement::keep(*this);
}

Window::~Window() {
    if (frameSave_.pending()) {
        saveFrame();
    }
}

std::string Window::frameKey() const { return "Window Frame " + autosaveName_; }

void Window::setFrameAutosaveName(std::string name) {
    frameSave_.saved();
    autosaveName_ = std::move(name);
    restoreFrame();
}

void Window::saveFrame() {
    frameSave_.saved();
    if (autosaveName_.empty()) {
        return;
    }
    const QRect frame = geometry();
    Defaults::standard().set(frameKey(), PlistArray{double(frame.x()), double(frame.y()),
                                                    double(frame.width()), double(frame.height())});
}

void Window::restoreFrame() {
    if (autosaveName_.empty()) {
        return;
    }
    auto stored = Defaults::standard().arrayForKey(frameKey());
    if (!stored) {
        return;
    }
    if (auto frame = frameFrom(*stored)) {
        setGeometry(*frame);
        ScreenPlacement::fit(*this);
    }
}

bool Window::isFloating() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

void Window::setFloating(bool floating) {
    // Not over an open alert: a window manager keeps the window that joined the floating layer
    // last on top of it, whatever the program raises.
    if (floating == isFloating() || (floating && Alert::anyOpen())) {
        return;
    }
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, floating);
    QWindow* handle = windowHandle();
    if (!handle || !testAttribute(Qt::WA_WState_Created)) {
        setWindowFlags(flags);
        return;
    }
    // Told to the window system in place: the window stays mapped where it is, as drawn, and the
    // keyboard stays where it was. (Changing the widget's flags would hide the window and map it
    // again, placed anew and painted anew.)
    overrideWindowFlags(flags);
    handle->setFlags(flags);
    if (isVisible()) {
        orderFront();  // where no window manager keeps the floating windows above the others
    }
}

void Window::makeKeyAndOrderFront() {
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    show();
    orderFront();
    activateWindow();
}

void Window::orderFront() {
    raise();
    windows::raiseToolsOf(*this);
    std::erase_if(floatingOrder(), [this](const QPointer<Window>& w) { return !w || w == this; });
    if (isFloating()) {
        floatingOrder().push_back(this);
    } else {
        // Not those this window belongs to: it was opened above them.
        for (const QPointer<Window>& floating : floatingOrder()) {
            if (floating->isVisible() && floating->isFloating() &&
                !windows::belongsTo(*this, *floating)) {
                floating->raise();
            }
        }
    }
    // The open alerts above all, in the same stream of requests, so that a window manager
    // restacks the windows in this order.
    Alert::raiseOpenAlerts();
}

std::vector<QPointer<Window>>& Window::floatingOrder() {
    static std::vector<QPointer<Window>> order;
    return order;
}

void Window::openAmong(const QWidget& next, const std::vector<screens::ShownWindow>& shown,
                       const screens::MainWindow& main, int toFollow) {
    // The window manager's frame, as it framed the other window (none before this one is mapped).
    const QMargins margins = next.windowHandle() ? next.windowHandle()->frameMargins() : QMargins();
    const QRect area = screens::screenHolding(next.frameGeometry())->availableGeometry();
    const QRect frame =
        screens::clearPlace({.size = size().grownBy(margins),
                             .minimumSize = minimumSize().grownBy(margins),
                             .heading = std::max(margins.top(), screens::kUnframedHeading),
                             .toFollow = toFollow},
                            shown, main, area);
    // The content's place, which the window system keeps whenever it learns the frame (a frame's
    // place asked for before the window is mapped is taken for the content's by some).
    setGeometry(frame.marginsRemoved(margins));
}

void Window::closeEvent(QCloseEvent* event) {
    if (shouldClose_ && !shouldClose_()) {
        event->ignore();
        return;
    }
    emit willClose();
    if (isVisible()) {
        saveFrame();
    }
    QMainWindow::closeEvent(event);
}

void Window::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (isVisible()) {
        frameChanged();
        emit didMove();
    }
}

void Window::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (isVisible()) {
        frameChanged();
        emit didResize();
    }
}

void Window::frameChanged() {
    if (!autosaveName_.empty()) {
        frameSave_.changed();
    }
}

void Window::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() != key_) {
        key_ = isActiveWindow();
        if (key_) {
            emit didBecomeKey();
        } else {
            emit didResignKey();
        }
    }
}

void Window::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (QWindow* handle = windowHandle(); handle && handle != watchedHandle_) {
        if (watchedHandle_) {
            watchedHandle_->removeEventFilter(this);
        }
        handle->installEventFilter(this);
        watchedHandle_ = handle;
    }
}

// A hidden window is not exposed, whether or not the platform says so.
void Window::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    if (exposed_) {
        exposed_ = false;
        emit occlusionChanged(false);
    }
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == windowHandle()) {
        const bool exposed = windowHandle()->isExposed();
        if (exposed != exposed_) {
            exposed_ = exposed;
            emit occlusionChanged(exposed);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace vm

#include "moc_Window.cpp"
