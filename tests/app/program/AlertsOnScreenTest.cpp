// Alerts on a real X server without a window manager, where nothing but the program keeps a
// dialog above its window: an alert open when the radio's panadapter arrives (which brings the
// main window to the front) belongs to the main window and stays above it.
#include "ConnectingFixture.h"

#include "app/windows/PanadapterWindow.h"
#include "support/sim/SimLines.h"

#include <QApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vm {
namespace {

// The program's top-level windows in the X server's stacking order, bottom first.
std::vector<xcb_window_t> stackingOrder() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        return {};
    }
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (!tree) {
        return {};
    }
    const xcb_window_t* children = xcb_query_tree_children(tree);
    std::vector<xcb_window_t> order(children, children + xcb_query_tree_children_length(tree));
    std::free(tree);
    return order;
}

// True when `upper` lies above `lower` in the stacking order.
bool above(const QWidget& upper, const QWidget& lower) {
    const auto order = stackingOrder();
    const auto at = [&](const QWidget& w) {
        return std::find(order.begin(), order.end(), xcb_window_t(w.winId())) - order.begin();
    };
    return at(upper) > at(lower);
}

class AlertsOnScreen : public test::ConnectingFixture {};

TEST_F(AlertsOnScreen, AnAlertStaysAboveTheMainWindowThatTheNewPanBringsToTheFront) {
    launch();
    connectAsGui();
    PanadapterWindow& main = *panadapter(0).velmoraSDRWindow;
    main.makeKeyAndOrderFront();
    ASSERT_TRUE(test::runEventsUntil([&] { return main.isActiveWindow(); }))
        << "the main window did not become active";

    bool answered = false;
    Alert::setTestResponder([&](Alert&) {
        QWidget* dialog = QApplication::activeModalWidget();
        EXPECT_TRUE(dialog && dialog->parentWidget() == &main) << "the alert belongs to the window";
        EXPECT_TRUE(test::runEventsUntil([&] {
            return dialog->isVisible() && above(*dialog, main);
        })) << "the alert is shown above its window";
        // The radio's panadapter arrives: its window is brought to the front.
        const std::string ours = "client_handle=0x" + sim->identity().handle;
        EXPECT_TRUE(sim->sendStatus(sim::panStatus(0x40000000,
                                                   "center=14.100000 bandwidth=0.200000 band=20 "
                                                   "waterfall=0x42000000 " +
                                                       ours)));
        EXPECT_TRUE(sim->sendStatus(sim::waterfallStatus(0x42000000, "line_duration=80 " + ours)));
        EXPECT_TRUE(test::runEventsUntil([&] { return panadapter(0).panafall != nullptr; }));
        // Raised, then above it again once the window system has reported the raise.
        EXPECT_TRUE(test::runEventsUntil([&] { return above(*dialog, main); }))
            << "the alert stayed behind the main window";
        answered = true;
        return 0;
    });
    Alert alert;
    alert.setMessageText("velmoraSDR Cannot reach the server.");
    alert.setInformativeText("Please check your internet connection");
    EXPECT_EQ(alert.runModal(), Alert::firstButtonReturn);
    EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace vm
