#pragma once
// The stacking order of the X server the tests run on, bottom first: the window manager's
// _NET_CLIENT_LIST_STACKING where one manages the screen (its frames are the root's children),
// the root's children otherwise (also after a manager has ended: the list it left is stale).
#include <QApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vm::test {

// The windows a property of `window` names (none where it or the window is gone).
inline std::vector<xcb_window_t> windowsNamed(xcb_connection_t* connection, xcb_window_t window,
                                              const char* property) {
    std::vector<xcb_window_t> windows;
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::strlen(property), property), nullptr);
    if (atom && atom->atom != XCB_NONE) {
        xcb_generic_error_t* error = nullptr;  // a window gone: taken here, not left to Qt
        xcb_get_property_reply_t* list = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, atom->atom, XCB_ATOM_WINDOW, 0, 4096), &error);
        if (list && list->type == XCB_ATOM_WINDOW) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
            windows.assign(ids, ids + xcb_get_property_value_length(list) / 4);
        }
        std::free(list);
        std::free(error);
    }
    std::free(atom);
    return windows;
}

// True while a window manager runs: the root names its check window, which names itself. A
// manager that has ended leaves both root properties behind (openbox does, with the windows it
// still managed as it ended), but its check window is gone.
inline bool windowManagerRuns(xcb_connection_t* connection, xcb_window_t root) {
    const auto check = windowsNamed(connection, root, "_NET_SUPPORTING_WM_CHECK");
    return !check.empty() &&
           windowsNamed(connection, check.front(), "_NET_SUPPORTING_WM_CHECK") == check;
}

inline std::vector<xcb_window_t> stackingOrder() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        return {};
    }
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    std::vector<xcb_window_t> order;
    if (windowManagerRuns(connection, root)) {
        order = windowsNamed(connection, root, "_NET_CLIENT_LIST_STACKING");
    }
    if (!order.empty()) {
        return order;
    }
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (!tree) {
        return {};
    }
    const xcb_window_t* children = xcb_query_tree_children(tree);
    order.assign(children, children + xcb_query_tree_children_length(tree));
    std::free(tree);
    return order;
}

// Returns once the X server has handled every request the program sent before.
inline void roundTrip() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection()) {
        std::free(xcb_get_input_focus_reply(x11->connection(),
                                            xcb_get_input_focus(x11->connection()), nullptr));
    }
}

// The window the X server gives the keyboard to.
inline xcb_window_t inputFocus() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) {
        return XCB_NONE;
    }
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(
        x11->connection(), xcb_get_input_focus(x11->connection()), nullptr);
    const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_NONE);
    std::free(reply);
    return focus;
}

// Where `window` stands in `order`; -1 when it is not there (not mapped, or not managed yet).
inline long stackingPlace(const std::vector<xcb_window_t>& order, const QWidget& window) {
    const auto at = std::find(order.begin(), order.end(), xcb_window_t(window.winId()));
    return at == order.end() ? -1 : long(at - order.begin());
}

// True when `upper` lies above `lower` in the stacking order.
inline bool above(const QWidget& upper, const QWidget& lower) {
    const auto order = stackingOrder();
    const long up = stackingPlace(order, upper);
    return up >= 0 && up > stackingPlace(order, lower);
}

// True when `window` lies above every other shown window of the program.
inline bool aboveTheOthers(const QWidget& window) {
    const auto order = stackingOrder();
    const long place = stackingPlace(order, window);
    if (place < 0) {
        return false;
    }
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != &window && other->isVisible() && other->testAttribute(Qt::WA_WState_Created) &&
            stackingPlace(order, *other) > place) {
            return false;
        }
    }
    return true;
}

// The program's shown windows above `window`, by object name (else class), for a failure's
// message; "not stacked" when the window is not in the order.
inline std::string windowsAbove(const QWidget& window) {
    const auto order = stackingOrder();
    const long place = stackingPlace(order, window);
    if (place < 0) {
        return "not stacked";
    }
    std::string names;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != &window && other->isVisible() && other->testAttribute(Qt::WA_WState_Created) &&
            stackingPlace(order, *other) > place) {
            const QString name = other->objectName().isEmpty()
                                     ? QString::fromLatin1(other->metaObject()->className())
                                     : other->objectName();
            names += (names.empty() ? "" : ", ") + name.toStdString();
        }
    }
    return names.empty() ? "none" : names;
}

}  // namespace vm::test
