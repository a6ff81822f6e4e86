// The operator's controls against the simulated radio, with the application offscreen: what each
// control sends when the radio's state came from elsewhere (another control, the radio itself, a
// slice it has not described yet), and what the controls show of it.
#include "ConnectingFixture.h"

#include "app/windows/HudWindow.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/PanadapterWindow.h"
#include "display/Panafall.h"
#include "objects/Slice.h"
#include "radio/Radio.h"
#include "support/QueueBarrier.h"
#include "support/sim/SimLines.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace vm {
namespace {

using test::runEventsUntil;
using Strings = std::vector<std::string>;

constexpr std::uint32_t kPan = 0x40000000;

class ControlsAgainstRadio : public test::ConnectingFixture {
protected:
    std::string ours() const { return "client_handle=0x" + sim->identity().handle; }

    // A bound session with one panadapter and slice 0 on it, active and transmitting.
    void openSession(const std::string& panKeys, const std::string& sliceKeys) {
        launch();
        connectAsGui();
        ASSERT_TRUE(sim->sendStatus(
            sim::panStatus(kPan, panKeys + " bandwidth=0.200000 waterfall=0x42000000 " + ours())));
        ASSERT_TRUE(sim->sendStatus(sim::waterfallStatus(0x42000000, "line_duration=80")));
        ASSERT_TRUE(sim->sendStatus(sim::sliceStatus(
            0,
            "in_use=1 active=1 tx=1 pan=0x40000000 index_letter=A " + sliceKeys + " " + ours())));
        ASSERT_TRUE(runEventsUntil([&] {
            return panadapter(0).panafall && controller->doroSlices.size() == 1 &&
                   controller->hudOverPanafall;
        }));
        mark();
    }
    // Every command the controls queued has reached the radio.
    void settle() {
        test::mainQueueBarrier();
        for (const auto& slice : controller->doroSlices) {
            test::queueBarrier(slice->sliceRunQueue());
        }
        for (const auto& pan : controller->doroPanafalls) {
            test::queueBarrier(pan->runQueue());
        }
        test::queueBarrier(controller->openRadio->radioRunQueue());
        test::commandBarrier(*controller->openRadio, *sim);
    }
    void mark() {
        settle();
        marked_ = sim->commandTexts().size();
    }
    // What the radio received since the mark, without the keep-alive and the markers.
    Strings receivedSinceMark() {
        settle();
        auto texts = sim->commandTexts();
        texts.erase(texts.begin(), texts.begin() + std::ptrdiff_t(marked_));
        std::erase(texts, "ping");
        std::erase_if(texts, test::isCommandBarrier);
        return texts;
    }

private:
    std::size_t marked_ = 0;
};

// The slice was tuned into 20 m by a link while its panadapter stayed on 40 m. The 20 m button
// carries the slice's own panadapter along, so that the slice stays on screen, wherever the
// heads-up display lies; the band lit afterwards is that of the panadapter under the display.
class BandButtonWithThePanElsewhere : public ControlsAgainstRadio {
protected:
    void SetUp() override {
        ControlsAgainstRadio::SetUp();
        openSession("center=7.100000 band=40", "RF_frequency=14.200000 mode=USB");
    }
    void pressTwentyThenLit(const QString& lit) {
        controller->adjustHudTitle();
        mark();
        controller->mainControls->bandButtons[5]->click();  // 20
        EXPECT_EQ(receivedSinceMark(),
                  (Strings{"display panafall set 0x40000000 center=14.240000 autocenter=0",
                           "slice set 0 mode=USB", "slice tune 0 14.240 autopan=0"}));
        mark();
        advance(std::chrono::milliseconds(500));
        EXPECT_EQ(receivedSinceMark(), Strings{"display pan set 0x40000000 band=20"});
        advance(std::chrono::seconds(1));  // the heartbeat lights the band under the display
        for (const QPushButton* button : controller->mainControls->bandButtons) {
            EXPECT_EQ(button->isChecked(), button->text() == lit) << button->text().toStdString();
        }
    }
};

// The main window moved away: only the hidden second window lies under the display.
TEST_F(BandButtonWithThePanElsewhere, TheHeadsUpDisplayOverAHiddenWindow) {
    panadapter(0).velmoraSDRWindow->move(1500, 900);
    pressTwentyThenLit("20");
}

TEST_F(BandButtonWithThePanElsewhere, TheHeadsUpDisplayOverAnotherPanadapter) {
    ASSERT_TRUE(sim->sendStatus(sim::panStatus(
        kPan + 1, "center=3.700000 band=80 bandwidth=0.2 waterfall=0x42000001 " + ours())));
    ASSERT_TRUE(sim->sendStatus(sim::waterfallStatus(0x42000001, "line_duration=80")));
    ASSERT_TRUE(runEventsUntil(
        [&] { return panadapter(1).panafall && panadapter(1).velmoraSDRWindow->isVisible(); }));
    panadapter(0).velmoraSDRWindow->move(1500, 900);
    panadapter(1).velmoraSDRWindow->move(controller->hud->pos());
    pressTwentyThenLit("80");
}

}  // namespace
}  // namespace vm
