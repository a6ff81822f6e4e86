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
#include "display/Waterfall.h"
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
            [&] { return panadapter(0).panafall && controller->rooms().session->activeSlice(); }));
    }

    // Slices > Add Panadapter, answered by the radio with pan `n` (and its waterfall) on 40 m.
    void addPanOn40m(std::uint32_t n) {
        const std::size_t pans = controller->rooms().session->pans().size();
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
        ASSERT_TRUE(
            runEventsUntil([&] { return controller->rooms().session->pans().size() == pans + 1; }));
    }

    // Every command the pans and their waterfalls queued has reached the radio.
    void settle() {
        test::mainQueueBarrier();
        for (const auto& pan : controller->rooms().session->pans()) {
            pan->runQueue()->sync([] {});
            if (const auto waterfall = pan->waterfall()) {
                waterfall->runQueue()->sync([] {});
            }
        }
        test::commandBarrier(*controller->rooms().session->radio(), *sim);
    }

    QPushButton& bandButton(const char* band) {
        const auto& bands = MainControlsBar::kBands;
        const auto at = std::find(bands.begin(), bands.end(), std::string_view(band));
        return *mainControls().bandButtons[std::size_t(at - bands.begin())];
    }
};

// What the program sent of a pan's defaults (band, centre, span, levels, colour gain) for pan `n`
// and its waterfall, from the `from`th command on.
std::vector<std::string> defaultsSent(const std::vector<std::string>& texts, std::size_t from,
                                      std::uint32_t n) {
    const std::string pan = sim::streamIdText(kPan + n);
    const std::string waterfall = sim::streamIdText(kFirstWaterfall + n);
    std::vector<std::string> sent;
    for (std::size_t i = from; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        const bool ours = text.find(pan) != text.npos || text.find(waterfall) != text.npos;
        const bool defaults =
            text.find(" band=") != text.npos || text.find("center=") != text.npos ||
            text.find("bandwidth=") != text.npos || text.find("_dbm=") != text.npos ||
            text.find("color_gain=") != text.npos;
        if (text.starts_with("display") && ours && defaults) {
            sent.push_back(text);
        }
    }
    return sent;
}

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
    // Described by the radio as it answered, each stays where the radio put it.
    settle();
    for (std::uint32_t n = 8; n <= 10; ++n) {
        EXPECT_EQ(defaultsSent(sim->commandTexts(), 0, n), std::vector<std::string>{}) << n;
    }
    for (int pan = 1; pan <= 3; ++pan) {
        ASSERT_TRUE(controller->rooms().panadapters[std::size_t(pan)]) << pan;
        ASSERT_TRUE(panadapter(pan).panafall) << pan;
        EXPECT_EQ(panadapter(pan).panafall->streamId(), sim::streamIdText(kPan + 7 + pan));
        EXPECT_TRUE(panadapter(pan).velmoraSDRWindow->isVisible()) << pan;
    }

    // Through the heartbeats that follow.
    advance(std::chrono::seconds(2));
    EXPECT_TRUE(bandButton("20").isChecked());
    EXPECT_FALSE(bandButton("40").isChecked());
    EXPECT_TRUE(controller->rooms().hud->windowTitle().contains(QStringLiteral(" 20M")))
        << controller->rooms().hud->windowTitle().toStdString();
}

TEST_F(PanadapterWindows, APanAddedAfterTheMainWindowsPanWasRemovedFillsTheMainWindow) {
    launch();
    connectAsGui();
    reportSession();
    mainMenus().panafallRemoveMenuItem->performAction();
    ASSERT_TRUE(sim->waitForCommand("display pan remove 0x40000000"));
    ASSERT_TRUE(sim->sendStatus(sim::panStatus(kPan, "removed")));
    ASSERT_TRUE(runEventsUntil([&] { return controller->rooms().session->pans().empty(); }));
    EXPECT_FALSE(panadapter(0).panafall);

    ASSERT_NO_FATAL_FAILURE(addPanOn40m(2));
    ASSERT_TRUE(panadapter(0).panafall);
    EXPECT_EQ(panadapter(0).panafall->streamId(), "0x40000002");
    EXPECT_TRUE(panadapter(0).velmoraSDRWindow->isVisible());
    for (std::size_t pan = 1; pan < controller->rooms().panadapters.size(); ++pan) {
        const auto& other = controller->rooms().panadapters[pan];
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

// Three pans added in a row, the radio describing each only once the program has listed it (a slow
// radio, a slow link): what it says of them stands; only the one it describes without a band or
// a span is put on 20 m.
TEST_F(PanadapterWindows, APanIsMovedOnlyWhenTheRadioDescribesItWithoutABand) {
    launch();
    connectAsGui();
    reportSession();
    const std::size_t from = sim->commandTexts().size();
    MenuItem& add = *mainMenus().panafallAddMenuItem;
    for (std::uint32_t n = 1; n <= 3; ++n) {
        sim->scriptPanafallCreate(kPan + n, kFirstWaterfall + n);
        ASSERT_TRUE(runEventsUntil([&] { return add.isEnabled(); }));
        add.performAction();
        ASSERT_TRUE(
            runEventsUntil([&] { return controller->rooms().session->pans().size() == 1 + n; }));
    }
    const std::string described[] = {
        "center=7.100000 bandwidth=0.200000 band=40 min_dbm=-130.00 max_dbm=-40.00",
        "center=21.200000 bandwidth=0.100000 band=15 min_dbm=-120.00 max_dbm=-60.00",
        "center=0.000000 bandwidth=0.000000 band="};
    for (std::uint32_t n = 1; n <= 3; ++n) {
        ASSERT_TRUE(sim->sendStatus(sim::panStatus(
            kPan + n, described[n - 1] + " waterfall=" + sim::streamIdText(kFirstWaterfall + n) +
                          " " + ours())));
        ASSERT_TRUE(sim->sendStatus(
            sim::waterfallStatus(kFirstWaterfall + n, "line_duration=80 " + ours())));
    }
    const auto& pans = controller->rooms().session->pans();
    ASSERT_TRUE(runEventsUntil([&] {
        return std::all_of(pans.begin(), pans.end(),
                           [](const auto& pan) { return pan->described(); });
    }));
    settle();
    const auto texts = sim->commandTexts();
    EXPECT_EQ(defaultsSent(texts, from, 1), std::vector<std::string>{});
    EXPECT_EQ(defaultsSent(texts, from, 2), std::vector<std::string>{});
    // The pan's and its waterfall's queues, in either order.
    std::vector<std::string> third = defaultsSent(texts, from, 3);
    std::sort(third.begin(), third.end());
    EXPECT_EQ(third, (std::vector<std::string>{
                         "display pan set 0x40000003 band=20",
                         "display panafall set 0x40000003 bandwidth=0.200000 autocenter=0",
                         "display panafall set 0x40000003 center=14.100000 autocenter=0",
                         "display panafall set 0x40000003 max_dbm=-50.000000",
                         "display panafall set 0x40000003 min_dbm=-133.000000",
                         "display panafall set 0x42000003 color_gain=10"}));
    EXPECT_FLOAT_EQ(pans[1]->center().value_or(0), 7.1f);
    EXPECT_FLOAT_EQ(pans[2]->maxDbm().value_or(0), -60.0f);
}

// A radio busy elsewhere holds a new pan's description back; meanwhile it answers the size the
// program gives the pan's window at once, with a line of the size alone. Pans added one after the
// other, each before the last is described, keep the band the radio describes them on: none is
// sent 20 m or the default levels (all were when the size's line was taken for the
// description).
class HeldDescriptions : public PanadapterWindows,
                         public ::testing::WithParamInterface<std::chrono::milliseconds> {};

TEST_P(HeldDescriptions, PansAddedKeepTheBandTheRadioDescribesThemOn) {
    launch();
    connectAsGui();
    reportSession();
    constexpr std::uint32_t kFirstAdded = 0x10;
    sim->answerPanafallCommands(GetParam(), kPan + kFirstAdded, kFirstWaterfall + kFirstAdded);
    const std::size_t from = sim->commandTexts().size();
    MenuItem& add = *mainMenus().panafallAddMenuItem;
    const auto& pans = controller->rooms().session->pans();
    for (std::uint32_t n = 1; n <= 3; ++n) {
        ASSERT_TRUE(runEventsUntil([&] { return add.isEnabled(); }));
        add.performAction();
        ASSERT_TRUE(runEventsUntil([&] { return pans.size() == 1 + n; }));
    }
    ASSERT_TRUE(runEventsUntil([&] {
        return std::all_of(pans.begin(), pans.end(),
                           [](const auto& pan) { return pan->described(); });
    }));
    settle();
    const auto texts = sim->commandTexts();
    for (std::uint32_t n = kFirstAdded; n < kFirstAdded + 3; ++n) {
        const std::string id = sim::streamIdText(kPan + n);
        EXPECT_EQ(defaultsSent(texts, from, n), std::vector<std::string>{}) << id;
        // Each window told the radio its size, which the radio answered at once.
        EXPECT_TRUE(std::any_of(texts.begin() + std::ptrdiff_t(from), texts.end(), [&](auto& text) {
            return text.starts_with("display panafall set " + id + " xpixels=");
        })) << id;
    }
    for (std::size_t pan = 1; pan < pans.size(); ++pan) {
        EXPECT_EQ(pans[pan]->band(), "40") << pans[pan]->streamId();
        EXPECT_FLOAT_EQ(pans[pan]->center().value_or(0), 7.1f) << pans[pan]->streamId();
    }
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldDescriptions,
                         ::testing::Values(std::chrono::milliseconds(30),
                                           std::chrono::milliseconds(100),
                                           std::chrono::milliseconds(1000)),
                         [](const auto& hold) {
                             return "Held" + std::to_string(hold.param.count()) + "ms";
                         });

}  // namespace
}  // namespace vm
