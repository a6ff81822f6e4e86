#include "platform/ui/WindowOrder.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace vm::windows {

namespace {

// Deeper chains of owners than this are not followed (none is made, but a window of another
// library could make one).
constexpr int kMaxOwners = 16;

bool ordinary(const QWidget& window) {
    const Qt::WindowType kind = window.windowType();
    return kind == Qt::Window || kind == Qt::Dialog;
}

bool belongsTo(const QWindow* window, const QWindow* owner) {
    for (int depth = 0; window && depth < kMaxOwners; ++depth, window = window->transientParent()) {
        if (window == owner) {
            return true;
        }
    }
    return false;
}

// True when `window` or a window it belongs to floats.
bool inAFloatingLayer(const QWindow* window) {
    for (int depth = 0; window && depth < kMaxOwners; ++depth, window = window->transientParent()) {
        if (window->flags().testFlag(Qt::WindowStaysOnTopHint)) {
            return true;
        }
    }
    return false;
}

// Qt tells the X server the window a dialog or a tool window belongs to (WM_TRANSIENT_FOR) when
// it maps it, and clears it for an ordinary window: for those the owner is written once the
// window is mapped, and a window manager then stacks it with its owner.
void tellTheWindowSystem(QWindow& window) {
    // Only on the X server's own platform: the offscreen one may answer the interface without
    // a connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || QGuiApplication::platformName() != QLatin1String("xcb") || !x11->connection() ||
        window.type() != Qt::Window || !window.handle()) {
        return;
    }
    QWindow* owner = window.transientParent();
    if (owner && owner->handle()) {
        const auto id = xcb_window_t(owner->winId());
        xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()),
                            XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &id);
    } else {
        xcb_delete_property(x11->connection(), xcb_window_t(window.winId()),
                            XCB_ATOM_WM_TRANSIENT_FOR);
    }
    xcb_flush(x11->connection());
}

}  // namespace

QWidget* inFront() {
    QWidget* active = QApplication::activeWindow();
    if (active && active->windowType() == Qt::Tool && active->parentWidget()) {
        active = active->parentWidget()->window();
    }
    if (!active || !active->isVisible()) {
        return nullptr;
    }
    if (inAFloatingLayer(active->windowHandle())) {
        return active;
    }
    // A floating window lies above every window that does not belong to it.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != active && window->isVisible() && ordinary(*window) &&
            window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            return window;
        }
    }
    return active;
}

void belongToOpener(QWidget& window) {
    QWindow* handle = window.windowHandle();
    if (!handle || window.parentWidget()) {
        return;
    }
    QWidget* opener = inFront();
    // An alert open in front is no opener: a window that belonged to it would be kept above it,
    // and the alert, which holds the program until it is answered, hidden under it. The window
    // the alert belongs to stands for it.
    for (int depth = 0; opener && opener->isModal() && depth < kMaxOwners; ++depth) {
        opener = opener->parentWidget() ? opener->parentWidget()->window() : nullptr;
    }
    QWindow* owner = opener && opener != &window ? opener->windowHandle() : nullptr;
    if (!inAFloatingLayer(owner)) {
        owner = nullptr;
    }
    // Never a circle: an owner that belongs to this window (opened from it before) lets go first.
    for (QWindow* link = owner; link; link = link->transientParent()) {
        if (link->transientParent() == handle) {
            link->setTransientParent(nullptr);
            break;
        }
    }
    handle->setTransientParent(owner);
    if (owner) {
        // Once shown (mapped): Qt clears it as it maps an ordinary window.
        QMetaObject::invokeMethod(
            handle, [handle] { tellTheWindowSystem(*handle); }, Qt::QueuedConnection);
    }
}

bool belongsTo(const QWidget& window, const QWidget& owner) {
    return window.windowHandle() && owner.windowHandle() &&
           belongsTo(window.windowHandle(), owner.windowHandle());
}

void raiseToolsOf(const QWidget& window) {
    for (QWidget* tool : QApplication::topLevelWidgets()) {
        if (tool->windowType() == Qt::Tool && tool->isVisible() && tool->parentWidget() &&
            tool->parentWidget()->window() == &window) {
            tool->raise();
        }
    }
}

}  // namespace vm::windows
