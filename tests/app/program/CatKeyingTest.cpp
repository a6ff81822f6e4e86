// The program as a user starts it, with its CAT server on and the simulated radio open on a host
// of its own, keyed the two ways CAT programs key it: a one-shot Debian rigctl "T 1", unkeyed by
// another rigctl a while later (the radio transmits for that while: rigctl says the protocol's
// goodbye as it ends), and a digital-mode program holding a data PTT ("T 3") when the program is
// ended by SIGTERM: the radio hears the unkey and gets its transmit source back before it loses a
// slice, a panadapter or a stream; and a data PTT held when the radio's connection is reset: the
// source comes back as the program reopens the radio. The suite keys for 1 s; VM_CAT_FULL=1
// (bench/cat_keying.sh) for 5 s, with the figures printed. VM_PROGRAM names another build of the
// program to run instead.
#include "CatProgramFixture.h"

#include "cat/CatTestClient.h"
#include "platform/core/Process.h"
#include "support/sim/ArrivalCapture.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace vm {
namespace {

using namespace std::chrono_literals;
using test::CatTestClient;

using CatKeying = test::CatProgramFixture;

TEST_F(CatKeying, AOneShotKeyLastsUntilTheUnkeyAndAQuitUnkeysBeforeItRemoves) {
    const bool full = std::getenv("VM_CAT_FULL") != nullptr;
    const auto keyedFor = full ? 5s : 1s;
    test::ProgramRun run("cat_keying");
    ASSERT_NO_FATAL_FAILURE(launchWithCatServer(run));
    const std::uint16_t port = catPort;
    std::string whyNot;
    const auto keys = sim::ArrivalCapture::start(*radioNamespace, "|xmit 1\n", &whyNot);
    const auto unkeys = sim::ArrivalCapture::start(*radioNamespace, "|xmit 0\n", &whyNot);
    ASSERT_TRUE(keys && unkeys) << whyNot;
    const auto rigctl = [&](const std::vector<std::string>& words) {
        std::vector<std::string> arguments{"-m", "2", "-r", "127.0.0.1:" + std::to_string(port)};
        arguments.insert(arguments.end(), words.begin(), words.end());
        const ProcessResult result = runProcess("rigctl", arguments, Seconds(60));
        EXPECT_TRUE(result.started) << "rigctl is missing: scripts/deps.sh installs it";
        EXPECT_EQ(result.exitCode, 0) << result.output;
    };

    // One rigctl keys, another unkeys.
    rigctl({"T", "1"});
    const auto keyedAt = test::Clock::now();
    std::this_thread::sleep_until(keyedAt + keyedFor);
    rigctl({"T", "0"});
    ASSERT_TRUE(sim->waitForCommand("xmit 0"));
    for (const auto gaveUp = test::Clock::now() + 30s;
         (keys->arrivals().empty() || unkeys->arrivals().empty()) && test::Clock::now() < gaveUp;) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(keys->arrivals().size(), 1u);
    ASSERT_EQ(unkeys->arrivals().size(), 1u);
    const double keyed =
        std::chrono::duration<double>(unkeys->arrivals()[0] - keys->arrivals()[0]).count();
    EXPECT_GE(keyed, std::chrono::duration<double>(keyedFor).count());
    std::cout << "keyed by one rigctl and unkeyed by another " << keyedFor.count()
              << " s later: the radio transmitted " << keyed * 1000 << " ms\n";

    // A program holds a data PTT as the program is ended.
    const std::size_t mark = sim->commandTexts().size();
    CatTestClient program(port);
    EXPECT_EQ(program.ask("T 3"), "RPRT 0\n");
    ASSERT_TRUE(sim->waitForCommand("xmit 1"));
    ASSERT_EQ(::kill(static_cast<pid_t>(run.program().processId()), SIGTERM), 0);
    ASSERT_TRUE(run.program().waitForFinished(60000)) << run.log();
    for (const auto gaveUp = test::Clock::now() + 30s;
         sim->sessionOpen() && test::Clock::now() < gaveUp;) {
        std::this_thread::sleep_for(10ms);
    }
    auto texts = sim->commandTexts();
    texts.erase(texts.begin(), texts.begin() + std::ptrdiff_t(mark));
    const auto at = [&](const std::string& command) {
        return std::find(texts.begin(), texts.end(), command) - texts.begin();
    };
    const auto firstRemoval = std::find_if(texts.begin(), texts.end(),
                                           [](const std::string& t) {
                                               return t.starts_with("slice remove") ||
                                                      t.starts_with("display pan remove") ||
                                                      t.starts_with("stream remove");
                                           }) -
                              texts.begin();
    std::string sent;
    for (const std::string& t : texts) {
        if (t != "ping") {
            sent += t + " | ";
        }
    }
    EXPECT_LT(at("transmit set dax=1"), at("xmit 1")) << sent;
    EXPECT_LT(at("xmit 1"), at("xmit 0")) << sent;
    EXPECT_LT(at("xmit 0"), at("transmit set dax=0")) << sent;
    EXPECT_LT(at("transmit set dax=0"), firstRemoval) << sent;
    EXPECT_LT(firstRemoval, std::ptrdiff_t(texts.size())) << "nothing removed: " << sent;
    std::cout << "SIGTERM while T 3 was held, the radio received: " << sent << "\n";
}

// A digital-mode program holds a data PTT when the radio's connection is reset (the radio restarted
// its network), and then one that left it keyed with its goodbye: the transmit source cannot be
// given back on the connection that is gone, so the program gives it back as it binds again, once
// the radio announces itself and is reopened, and the radio transmits from the microphone again.
TEST_F(CatKeying, ASourceADataPttChangedIsGivenBackWhenTheLostRadioIsReopened) {
    sim->answerOperatingCommands(1);
    test::ProgramRun run("cat_reset");
    ASSERT_NO_FATAL_FAILURE(launchWithCatServer(run));
    const auto within = [](auto done) {
        for (const auto gaveUp = test::Clock::now() + 60s; !done();) {
            if (test::Clock::now() > gaveUp) {
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
        return true;
    };
    for (const bool goodbye : {false, true}) {
        const std::size_t starts = test::occurrences(run.log(), "radioStartupComplete in");
        CatTestClient program(catPort);
        EXPECT_EQ(program.ask("T 3"), "RPRT 0\n");
        if (goodbye) {
            EXPECT_EQ(program.ask("q"), "RPRT 0\n");
        }
        ASSERT_TRUE(within([&] { return sim->transmitsFromDax(); }));
        const int lost = sim->sessionCount();
        ASSERT_TRUE(sim->resetSession());
        const auto reset = test::Clock::now();
        const auto givenBack = [&] {
            const auto commands = sim->commands();
            return std::any_of(commands.begin(), commands.end(), [&](const sim::SimCommand& c) {
                return c.session > lost && c.text == "transmit set dax=0";
            });
        };
        ASSERT_TRUE(within(givenBack)) << run.log();
        const double after = std::chrono::duration<double>(test::Clock::now() - reset).count();
        ASSERT_TRUE(within([&] { return !sim->transmitsFromDax(); }));
        // The keyer logs the source given back just after it sent it: the line can trail the
        // radio's change.
        const char* const givenBackLine =
            "CatKeyer:sessionStarted:transmit audio from the microphone again";
        const std::size_t expected = goodbye ? 2u : 1u;
        ASSERT_TRUE(within([&] { return test::occurrences(run.log(), givenBackLine) >= expected; }))
            << run.log();
        EXPECT_EQ(test::occurrences(run.log(), givenBackLine), expected) << run.log();
        std::cout << "T 3 " << (goodbye ? "left keyed by a goodbye" : "held")
                  << ", the radio's connection reset: \"transmit set dax=0\" in the reopened "
                     "session "
                  << after << " s later, the radio on the microphone again\n";
        ASSERT_TRUE(within(
            [&] { return test::occurrences(run.log(), "radioStartupComplete in") > starts; }));
    }
}

}  // namespace
}  // namespace vm
