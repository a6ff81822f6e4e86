// Alerts on a real X server without a window manager, where nothing but the program keeps a
// dialog above its window: an alert open when the radio's panadapter arrives (which brings the
// main window to the front) belongs to the main window and stays above it.
#include "ConnectingFixture.h"

#include "Stacking.h"
#include "app/windows/PanadapterWindow.h"
#include "support/sim/SimLines.h"

#include <QApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace vm {
namespace {

using test::above;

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
