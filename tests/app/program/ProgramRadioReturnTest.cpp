// The program as a user starts it, with the simulated radio open on a host of its own: the radio
// switched off in the middle of the session and on again. The program is back in its session,
// with the radio's panadapter and slice, soon after the radio's first announcement.
#include "RadioHostFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

namespace vm {
namespace {

using namespace std::chrono_literals;
using test::Clock;
using test::occurrences;

using ProgramRadioReturn = test::RadioHostFixture;

TEST_F(ProgramRadioReturn, ARadioSwitchedOffAndOnAgainHasTheProgramBackInItsSession) {
    test::ProgramRun run("radio_return");
    ASSERT_NO_FATAL_FAILURE(launch(run));
    ASSERT_TRUE(run.waitForLog("sliceCreatedNotification:Slice:[0 "));
    const std::uint16_t port = sim->commandPort();

    stopRadio();
    ASSERT_TRUE(run.waitForLog("radioClosed cleanup done")) << run.log();
    ASSERT_NO_FATAL_FAILURE(startRadio(port));
    // Back: bound, its start-up chain done, its panadapter and slice there again.
    auto back = [&] {
        const std::string log = run.log();
        return occurrences(log, "startupRadio:radioStartupComplete in") == 2 &&
               occurrences(log, "panafallCreatedNotification:streamID:[0x40000000] waterfall:[") ==
                   2 &&
               occurrences(log, "sliceCreatedNotification:Slice:[0 ") == 2;
    };
    while (firstAnnouncement() == Clock::time_point{}) {
        std::this_thread::sleep_for(5ms);
    }
    while (!back() && Clock::now() - firstAnnouncement() < 60s &&
           run.program().state() == QProcess::Running) {
        std::this_thread::sleep_for(20ms);
    }
    const auto took = Clock::now() - firstAnnouncement();
    ASSERT_TRUE(back()) << run.log();
    // About 1.5 s on a quiet machine; the bound leaves room for a loaded one.
    EXPECT_LT(took, 30s) << std::chrono::duration<double>(took).count() << " s";
    EXPECT_NE(run.log().find("Radio SimRadio is back: reconnecting"), std::string::npos);
    std::cout << "back in its session " << std::chrono::duration<double, std::milli>(took).count()
              << " ms after the radio's first announcement\n";
}

}  // namespace
}  // namespace vm
