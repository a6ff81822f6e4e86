// The program as a user starts it, ended by SIGTERM moments after its session with the radio
// started (the radio on a host of its own): whatever the start-up has reached, the quit ends well
// within its steps' time, the radio is left without what it gave this client, and the profile
// names kept from the last session stay as they were.
#include "RadioHostFixture.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Defaults.h"
#include "support/sim/SimLines.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

namespace vm {
namespace {

using namespace std::chrono_literals;
using test::Clock;

class ProgramQuitSoonAfterTheSessionStarts
    : public test::RadioHostFixture,
      public ::testing::WithParamInterface<std::chrono::milliseconds> {};

TEST_P(ProgramQuitSoonAfterTheSessionStarts, EndsWithinItsStepsAndLeavesTheRadioClean) {
    test::ProgramRun run("quit_" + std::to_string(GetParam().count()) + "ms");
    const std::string serial = sim->identity().serial;
    ASSERT_NO_FATAL_FAILURE(
        start(run, "<key>" + serial +
                       "</key><dict><key>saved_profile_name</key><string>Contest</string>"
                       "<key>saved_tx_profile_name</key><string>Barefoot</string>"
                       "<key>saved_mic_profile_name</key><string>Headset</string></dict>"));
    ASSERT_TRUE(sim->waitForSessions(1, 60s)) << run.log();
    std::this_thread::sleep_for(GetParam());
    const auto asked = Clock::now();
    ASSERT_EQ(::kill(static_cast<pid_t>(run.program().processId()), SIGTERM), 0);
    ASSERT_TRUE(run.program().waitForFinished(60000)) << run.log();
    const auto took = Clock::now() - asked;
    std::cout << "quit " << GetParam().count() << " ms after the session started: ended "
              << std::chrono::duration<double, std::milli>(took).count() << " ms after SIGTERM\n";
    // The quit's own steps: the profile saves the radio answers at once, the removals it
    // confirms, a quarter second before the close. Far from the 30 s safety answer.
    EXPECT_LT(took, 10s) << run.log();
    EXPECT_EQ(run.program().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.program().exitCode(), 0);

    // What the radio gave this client as it bound is gone again.
    const auto texts = sim->commandTexts();
    auto received = [&](const std::string& command) {
        return std::find(texts.begin(), texts.end(), command) != texts.end();
    };
    const bool bound = std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
        return text.starts_with("client gui");
    });
    if (bound) {
        EXPECT_TRUE(received("slice remove 0")) << run.log();
        EXPECT_TRUE(received(fmt::format("display pan remove 0x{:08X}", sim::kFirstStationPan)))
            << run.log();
    }
    for (const auto gaveUp = Clock::now() + 30s; sim->sessionOpen() && Clock::now() < gaveUp;) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(sim->sessionOpen()) << "the radio saw the close";

    // The names the start-up chain loads are the operator's; a quit before it has loaded them
    // keeps them.
    const Defaults kept(run.preferences());
    const auto names = kept.dictionaryForKey(serial);
    ASSERT_TRUE(names) << run.log();
    EXPECT_EQ(names->at("saved_profile_name"), PlistValue("Contest"));
    EXPECT_EQ(names->at("saved_tx_profile_name"), PlistValue("Barefoot"));
    EXPECT_EQ(names->at("saved_mic_profile_name"), PlistValue("Headset"));
}

INSTANTIATE_TEST_SUITE_P(Moments, ProgramQuitSoonAfterTheSessionStarts,
                         ::testing::Values(0ms, 300ms, 800ms),
                         [](const ::testing::TestParamInfo<std::chrono::milliseconds>& moment) {
                             return "At" + std::to_string(moment.param.count()) + "ms";
                         });

}  // namespace
}  // namespace vm
