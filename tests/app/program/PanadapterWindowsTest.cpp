// The client's panadapters in its four windows, against the simulated radio with the application
// offscreen: pans added from the Slices menu open in windows of their own, whatever numbers the
// radio gives them, and leave the main window's pan, its band buttons and the heads-up display's
// title as they were; and a pan added after the main window's pan was removed fills the main
// window.
#include "ConnectingFixture.h"

#include "app/windows/HudWindow.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/MainMenus.h"
#include "app/windows/PanadapterWindow.h"
#include "display/Panafall.h"
#include "platform/ui/MenuItem.h"
#include "support/QueueBarrier.h"
#include "support/sim/SimLines.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace vm {
namespace {

using test::kPan;
using test::runEventsUntil;

constexpr std::uint32_t kFirstWaterfall = 0x42000000;

class PanadapterWindows : public test::ConnectingFixture {
protected:
    std::string ours() const { return "client_handle=0x" + sim->identity().handle; }

    // What the radio reports once bound: room for three more pans, this client's pan on 20 m and
    // slice A, active, on it.
    void reportSession() {
        ASSERT_TRUE(sim->sendStatus("radio slices=3 panadapters=3"));
        ASSERT_TRUE(sim->sendStatus(sim::panStatus(
            kPan,
            "center=14.100000 bandwidth=0.200000 band=20 min_dbm=-130.00 max_dbm=-40.00 "
            "fps=25 average=40 waterfall=0x42000000 " +
                ours())));
        ASSERT_TRUE(sim->sendStatus(sim::waterfallStatus(kFirstWaterfall, "line_duration=80")));
        ASSERT_TRUE(sim->sendStatus(sim::sliceStatus(
            0,
            "in_use=1 RF_frequency=14.074000 mode=USB filter_lo=100 filter_hi=2900 active=1 "
            "rxant=ANT1 pan=0x40000000 index_letter=A " +
                ours())));
        ASSERT_TRUE(runEventsUntil(
            [&] { return panadapter(0).panafall && controller->session->activeSlice(); }));
    }

    // Slices > Add Panadapter, answered by the radio with pan `n` (and its waterfall) on 40 m.
    void addPanOn40m(std::uint32_t n) {
        const std::size_t pans = controller->session->pans().size();
        sim->scriptPanafallCreate(kPan + n, kFirstWaterfall + n);
        MenuItem& add = *mainMenus().panafallAddMenuItem;
        ASSERT_TRUE(runEventsUntil([&] { return add.isEnabled(); }));
        add.performAction();
        ASSERT_TRUE(sim->waitForCommand("display panafall create x=100 y=100"));
        ASSERT_TRUE(sim->sendStatus(
            sim::panStatus(kPan + n,
                           "center=7.100000 bandwidth=0.200000 band=40 min_dbm=-130.00 "
                           "max_dbm=-40.00 fps=25 average=40 waterfall=" +
                               sim::streamIdText(kFirstWaterfall + n) + " " + ours())));
        ASSERT_TRUE(sim->sendStatus(
            sim::waterfallStatus(kFirstWaterfall + n, "line_duration=80 " + ours())));
        ASSERT_TRUE(runEventsUntil([&] { return controller->session->pans().size() == pans + 1; }));
    }

    QPushButton& bandButton(const char* band) {
        const auto& bands = MainControlsBar::kBands;
        const auto at = std::find(bands.begin(), bands.end(), std::string_view(band));
        return *mainControls().bandButtons[std::size_t(at - bands.begin())];
    }
};

// The radio numbers the pans of all its clients together: these come after another client's.
TEST_F(PanadapterWindows, PansAddedOn40mLeaveTheBandButtonsAndTheHudTitleOn20m) {
    launch();
    connectAsGui();
    reportSession();
    ASSERT_TRUE(runEventsUntil([&] { return bandButton("20").isChecked(); }));
    for (std::uint32_t n = 8; n <= 10; ++n) {
        ASSERT_NO_FATAL_FAILURE(addPanOn40m(n));
    }
    EXPECT_EQ(panadapter(0).panafall->streamId(), "0x40000000");
    for (int pan = 1; pan <= 3; ++pan) {
        ASSERT_TRUE(controller->panadapters[std::size_t(pan)]) << pan;
        ASSERT_TRUE(panadapter(pan).panafall) << pan;
        EXPECT_EQ(panadapter(pan).panafall->streamId(), sim::streamIdText(kPan + 7 + pan));
        EXPECT_TRUE(panadapter(pan).velmoraSDRWindow->isVisible()) << pan;
    }

    // Through the heartbeats that follow.
    advance(std::chrono::seconds(2));
    EXPECT_TRUE(bandButton("20").isChecked());
    EXPECT_FALSE(bandButton("40").isChecked());
    EXPECT_TRUE(controller->hud->windowTitle().contains(QStringLiteral(" 20M")))
        << controller->hud->windowTitle().toStdString();
}

TEST_F(PanadapterWindows, APanAddedAfterTheMainWindowsPanWasRemovedFillsTheMainWindow) {
    launch();
    connectAsGui();
    reportSession();
    mainMenus().panafallRemoveMenuItem->performAction();
    ASSERT_TRUE(sim->waitForCommand("display pan remove 0x40000000"));
    ASSERT_TRUE(sim->sendStatus(sim::panStatus(kPan, "removed")));
    ASSERT_TRUE(runEventsUntil([&] { return controller->session->pans().empty(); }));
    EXPECT_FALSE(panadapter(0).panafall);

    ASSERT_NO_FATAL_FAILURE(addPanOn40m(2));
    ASSERT_TRUE(panadapter(0).panafall);
    EXPECT_EQ(panadapter(0).panafall->streamId(), "0x40000002");
    EXPECT_TRUE(panadapter(0).velmoraSDRWindow->isVisible());
    for (std::size_t pan = 1; pan < controller->panadapters.size(); ++pan) {
        const auto& other = controller->panadapters[pan];
        EXPECT_TRUE(!other || (!other->panafall && !other->velmoraSDRWindow->isVisible())) << pan;
    }
    // The main window's controls, its title and its pan's tab are the new pan's.
    advance(std::chrono::seconds(2));
    EXPECT_TRUE(runEventsUntil([&] {
        return panadapter(0).velmoraSDRWindow->windowTitle().startsWith(
            QStringLiteral("velmoraSDR 40M"));
    })) << panadapter(0).velmoraSDRWindow->windowTitle().toStdString();
    EXPECT_TRUE(bandButton("40").isChecked());
}

}  // namespace
}  // namespace vm
