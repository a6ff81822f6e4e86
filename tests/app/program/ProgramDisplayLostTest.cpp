// The program's X server ends under it (the end of the desktop session, or a crash: SIGTERM or
// SIGKILL) while the radio streams its panadapter: the program ends with status 1, as Qt would
// end it, never by a signal (SIGPIPE among them: it ignores it, so a write to the broken
// connection fails where it is made) nor by the X library's own exit; before it ends it saves what
// the quit saves (a window the operator opened a moment before, whose save still waits) and lets
// the radio go.
#include "RadioHostFixture.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Defaults.h"
#include "support/Xdotool.h"
#include "support/XvfbDesktop.h"
#include "support/sim/SimLines.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <fmt/format.h>

#include <signal.h>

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

// Whether the process `pid` ignores SIGPIPE (its SigIgn mask in /proc).
bool ignoresBrokenPipes(qint64 pid) {
    const std::string status = readWholeFile(fmt::format("/proc/{}/status", pid)).value_or("");
    const auto at = status.find("SigIgn:\t");
    if (at == std::string::npos) {
        return false;
    }
    const unsigned long long ignored = std::stoull(status.substr(at + 8, 16), nullptr, 16);
    return (ignored >> (SIGPIPE - 1)) & 1U;
}

struct XServerEnd {
    const char* name;
    int signal;
};

class ProgramDisplayLost : public test::RadioHostFixture,
                           public ::testing::WithParamInterface<XServerEnd> {};

TEST_P(ProgramDisplayLost, EndsWithoutASignalOnceItHasSavedAndLetTheRadioGo) {
    test::XvfbDesktop desktop;
    ASSERT_TRUE(desktop.started()) << desktop.failure();
    test::ProgramRun run(std::string("display_lost_") + GetParam().name);
    ASSERT_NO_FATAL_FAILURE(launch(run));
    EXPECT_TRUE(ignoresBrokenPipes(run.program().processId()));
    ASSERT_TRUE(sim->waitForStreamDestination());
    const Spectrum spectrum(*sim);
    ASSERT_TRUE(run.waitForLog("fftFrame: first fft"));
    // The slice is the program's once the radio has reported it (under load, after the spectrum).
    ASSERT_TRUE(run.waitForLog("sliceCreatedNotification:Slice:[0 "));

    // The operator opens the memory window (Ctrl+Shift+M) and the display ends at once.
    ASSERT_TRUE(
        xdotool({"search", "--sync", "--onlyvisible", "--name", "^velmoraSDR($| .*Panadapter 1$)",
                 "windowactivate", "--sync", "key", "ctrl+shift+m"}));
    ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "^Memories$"}));
    desktop.server().end(GetParam().signal);

    ASSERT_TRUE(run.program().waitForFinished(test::kQtWaitMs)) << run.log();
    EXPECT_EQ(run.program().exitStatus(), QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(run.program().exitCode(), 1);
    const std::string log = run.log();
    EXPECT_NE(log.find("displayLost: the connection to the display broke"), std::string::npos)
        << log;
    EXPECT_NE(log.find("radioClosed cleanup done"), std::string::npos);
    EXPECT_NE(log.find("cleanUpAndGo"), std::string::npos);
    for (const char* xlibExit : {"XIO: ", "X connection to"}) {
        EXPECT_EQ(log.find(xlibExit), std::string::npos) << log;
    }
    EXPECT_EQ(Defaults(run.preferences()).boolForKey("memory_window_visible"), true);
    EXPECT_TRUE(sim->waitForCommand("slice remove 0")) << "the radio was told\n" << log;
    const auto gaveUp = test::Clock::now() + 30s;
    while (sim->sessionOpen() && test::Clock::now() < gaveUp) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(sim->sessionOpen()) << "the radio's session stayed open";
}

INSTANTIATE_TEST_SUITE_P(XServer, ProgramDisplayLost,
                         ::testing::Values(XServerEnd{"Ended", SIGTERM},
                                           XServerEnd{"Killed", SIGKILL}),
                         [](const ::testing::TestParamInfo<XServerEnd>& end) {
                             return std::string(end.param.name);
                         });

}  // namespace
}  // namespace vm
