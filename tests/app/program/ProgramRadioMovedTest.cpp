// The program as a user runs it, on an X server with a window manager, in a network namespace of
// the test's own with the simulated radio on a host of its own: the radio restarts with another
// address from the DHCP server. The program does not open it by itself (it once opened it twice,
// the first session dropped 0.3 s in); the status line says what changed, and the operator's
// choice in the radio chooser (clicked through the X server) opens it with exactly one session.
#include "RadioHostFixture.h"

#include "support/Xdotool.h"
#include "support/XvfbDesktop.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace vm {
namespace {

using namespace std::chrono_literals;
using test::occurrences;
using test::xdotool;

void saveScreen(const test::XvfbServer& xvfb, const std::string& name) {
    const std::filesystem::path shots(VM_SCREENSHOT_DIR);
    std::filesystem::create_directories(shots);
    const std::string grab =
        "DISPLAY=" + xvfb.display() + " import -window root '" + (shots / name).string() + "'";
    EXPECT_EQ(std::system(grab.c_str()), 0) << grab;
}

using ProgramRadioMoved = test::RadioHostFixture;

TEST_F(ProgramRadioMoved, TheRadioAtANewAddressIsOpenedOnceByTheOperatorsChoice) {
    const test::XvfbDesktop desktop;
    ASSERT_TRUE(desktop.started()) << desktop.failure();
    const test::XvfbServer& xvfb = desktop.server();

    test::ProgramRun run("radio_moved");
    ASSERT_NO_FATAL_FAILURE(launch(run));
    stopRadio();
    ASSERT_TRUE(run.waitForLog("radioClosed cleanup done")) << run.log();
    // Back after a restart of a few seconds, with another address.
    std::this_thread::sleep_for(6s);
    ASSERT_NO_FATAL_FAILURE(startRadio(0, sim::RadioNamespace::kOtherRadioAddress));
    const std::string told =
        "radioLost:[SimRadio] not reopened: SimRadio now announces from 198.51.100.3\n";
    const auto deadline = test::Clock::now() + 60s;
    while (sim->sessionCount() == 0 && run.log().find(told) == std::string::npos &&
           test::Clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(sim->sessionCount(), 0) << "opened without the operator";
    ASSERT_TRUE(run.waitForLog(told));
    saveScreen(xvfb, "radio_moved_told.png");

    // The operator opens the chooser (right of its "Radio" label, at the main window's top left)
    // and takes the radio listed there.
    const auto window = xdotool({"search", "--sync", "--onlyvisible", "--name",
                                 QStringLiteral("^velmoraSDR($| .*Panadapter 1$)")});
    ASSERT_TRUE(window && !window->empty());
    const QString id = QString::fromStdString(window->substr(0, window->find('\n')));
    ASSERT_TRUE(xdotool({"windowactivate", "--sync", id}));
    const auto windows = [] {
        return xdotool({"search", "--onlyvisible", "--class", "velmorasdr"}).value_or("");
    };
    const std::size_t shown = occurrences(windows(), "\n");
    ASSERT_TRUE(xdotool({"mousemove", "--window", id, "--sync", "147", "39", "click", "1"}));
    // The list unfolds in a window of its own.
    const auto unfolding = test::Clock::now() + 60s;
    while (occurrences(windows(), "\n") == shown && test::Clock::now() < unfolding) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_GT(occurrences(windows(), "\n"), shown) << "the chooser's list did not unfold";
    saveScreen(xvfb, "radio_moved_chooser_open.png");
    ASSERT_TRUE(xdotool({"key", "Return"}));
    ASSERT_TRUE(run.waitForLog("radioChanged:selectedRadio:[SimRadio]")) << run.log();
    const auto started = [&] {
        return occurrences(run.log(), "startupRadio:radioStartupComplete in") == 2;
    };
    while (!started() && run.program().state() == QProcess::Running &&
           test::Clock::now() < deadline + 60s) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(started()) << run.log();
    EXPECT_EQ(sim->sessionCount(), 1);
    EXPECT_EQ(run.log().find("closing the unfinished session"), std::string::npos);
    EXPECT_EQ(occurrences(run.log(), "connectToDoroRadio:saving radio name:[SimRadio]"), 2u);
    saveScreen(xvfb, "radio_moved_open.png");
}

}  // namespace
}  // namespace vm
