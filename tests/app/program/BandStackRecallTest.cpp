// The band stacks against the simulated radio over a restart: where the operator transmitted is
// kept to the hertz, and after the next start the band buttons tune the radio there exactly (an
// entry made at 14.074290 MHz was kept as "14.0743" and recalled 10 Hz off, 50 Hz on 6 m).
#include "ConnectingFixture.h"

#include "app/memory/BandStackController.h"
#include "app/windows/MainControlsBar.h"
#include "objects/Slice.h"
#include "support/sim/SimLines.h"

#include <fmt/format.h>

#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace vm {
namespace {

using namespace std::chrono_literals;
using test::runEventsUntil;

class BandStackRecall : public test::ConnectingFixture {
protected:
    // Slice A of this client, active, on `megahertz` in `mode`.
    void reportSliceA(const std::string& megahertz, const char* mode) {
        ASSERT_TRUE(sim->sendStatus(sim::sliceStatus(
            0, fmt::format("in_use=1 RF_frequency={} mode={} mode_list=LSB,USB,CW,DIGU active=1 "
                           "tx=1 index_letter=A client_handle=0x{}",
                           megahertz, mode, sim->identity().handle))));
        ASSERT_TRUE(runEventsUntil([&] {
            const auto slice = controller->rooms().session->activeSlice();
            return slice && slice->sliceFrequency() == megahertz;
        }));
    }
    // The radio transmits and lets go: the active slice goes into its band's stack.
    void transmit(const std::string& band, std::size_t entries) {
        ASSERT_TRUE(sim->sendStatus("interlock state=TRANSMITTING"));
        ASSERT_TRUE(runEventsUntil([&] {
            const auto* stack =
                controller->rooms().bandStackController->bandStacks.loadStackObjectArray(band);
            return stack && stack->size() == entries;
        })) << band;
        ASSERT_TRUE(sim->sendStatus("interlock state=READY"));
    }
    // Presses a band button until the radio is told to tune slice A to `megahertz` (three times at
    // most); the tune commands it was sent on the way.
    std::vector<std::string> pressUntil(const char* band, const std::string& megahertz) {
        const auto& bands = MainControlsBar::kBands;
        const auto at = std::find_if(bands.begin(), bands.end(),
                                     [&](const char* b) { return std::string(b) == band; });
        QPushButton* button = mainControls().bandButtons[std::size_t(at - bands.begin())];
        const std::size_t from = sim->commandTexts().size();
        const auto tuned = [&] {
            std::vector<std::string> tunes;
            const auto texts = sim->commandTexts();
            for (std::size_t i = from; i < texts.size(); ++i) {
                if (texts[i].starts_with("slice tune 0 ")) {
                    tunes.push_back(texts[i]);
                }
            }
            return tunes;
        };
        const std::string wanted = "slice tune 0 " + megahertz + " autopan=0";
        for (int press = 1; press <= 3; ++press) {
            button->click();
            EXPECT_TRUE(runEventsUntil([&] { return tuned().size() == std::size_t(press); }));
            if (tuned().back() == wanted) {
                break;
            }
        }
        return tuned();
    }
};

TEST_F(BandStackRecall, WhereTheOperatorTransmittedIsTunedAgainToTheHertzAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(launch());
    connectAsGui();
    ASSERT_NO_FATAL_FAILURE(reportSliceA("14.074290", "DIGU"));
    ASSERT_NO_FATAL_FAILURE(transmit("20M", 2));  // after the default entry
    ASSERT_NO_FATAL_FAILURE(reportSliceA("50.313450", "USB"));
    ASSERT_NO_FATAL_FAILURE(transmit("6M", 2));
    advance(3s);  // the stacks are written 2 s after the last change

    controller->rooms().sessionController->radioClosed();
    controller.reset();
    ASSERT_NO_FATAL_FAILURE(launch());
    connectAsGui();
    ASSERT_NO_FATAL_FAILURE(reportSliceA("7.100000", "LSB"));
    EXPECT_EQ(pressUntil("20", "14.074290"),
              (std::vector<std::string>{"slice tune 0 14.240000 autopan=0",
                                        "slice tune 0 14.074290 autopan=0"}));
    EXPECT_EQ(pressUntil("6", "50.313450"),
              (std::vector<std::string>{"slice tune 0 50.125000 autopan=0",
                                        "slice tune 0 50.313450 autopan=0"}));
    EXPECT_TRUE(sent("slice set 0 mode=DIGU"));
}

}  // namespace
}  // namespace vm
