// The program's X server ends under it (a crash, a restart, the end of the desktop session) while
// the radio streams its panadapter: the program ends with status 1, as Qt would end it, never by a
// signal; before it ends it saves what the quit saves (a window the operator opened a moment
// before, which the periodic save has not kept yet) and lets the radio go.
#include "RadioHostFixture.h"

#include "platform/core/Defaults.h"
#include "support/Xdotool.h"
#include "support/XvfbDesktop.h"
#include "support/sim/SimLines.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace vm {
namespace {

using namespace std::chrono_literals;
using test::xdotool;

// The radio's spectrum of the station's panadapter, 50 frames a second, while it lives.
class Spectrum {
public:
    explicit Spectrum(sim::SimRadio& radio)
        : sender_([this, &radio] {
              const std::vector<std::uint16_t> bins(1024, 300);
              for (std::uint32_t frame = 0; !stop_; ++frame) {
                  radio.sendFftFrame(sim::kFirstStationPan, bins, frame, 2);
                  std::this_thread::sleep_for(20ms);
              }
          }) {}
    ~Spectrum() {
        stop_ = true;
        sender_.join();
    }
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread sender_;
};

using ProgramDisplayLost = test::RadioHostFixture;

TEST_F(ProgramDisplayLost, EndsWithoutASignalOnceItHasSavedAndLetTheRadioGo) {
    test::XvfbDesktop desktop;
    ASSERT_TRUE(desktop.started()) << desktop.failure();
    test::ProgramRun run("display_lost");
    ASSERT_NO_FATAL_FAILURE(launch(run));
    ASSERT_TRUE(sim->waitForStreamDestination());
    const Spectrum spectrum(*sim);
    ASSERT_TRUE(run.waitForLog("fftFrame: first fft"));

    // The operator opens the memory window (Ctrl+Shift+M) and the display ends at once.
    ASSERT_TRUE(
        xdotool({"search", "--sync", "--onlyvisible", "--name", "^velmoraSDR($| .*Panadapter 1$)",
                 "windowactivate", "--sync", "key", "ctrl+shift+m"}));
    ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "^Memories$"}));
    desktop.server().end();

    ASSERT_TRUE(run.program().waitForFinished(test::kQtWaitMs)) << run.log();
    EXPECT_EQ(run.program().exitStatus(), QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(run.program().exitCode(), 1);
    const std::string log = run.log();
    EXPECT_NE(log.find("displayLost: the connection to the display broke"), std::string::npos)
        << log;
    EXPECT_NE(log.find("radioClosed cleanup done"), std::string::npos);
    EXPECT_NE(log.find("cleanUpAndGo"), std::string::npos);
    EXPECT_EQ(Defaults(run.preferences()).boolForKey("memory_window_visible"), true);
    EXPECT_TRUE(sim->waitForCommand("slice remove 0")) << "the radio was told";
    const auto gaveUp = test::Clock::now() + 30s;
    while (sim->sessionOpen() && test::Clock::now() < gaveUp) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(sim->sessionOpen()) << "the radio's session stayed open";
}

}  // namespace
}  // namespace vm
