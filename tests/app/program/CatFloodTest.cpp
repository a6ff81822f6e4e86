// The program as a user starts it, with its CAT server on and the simulated radio open on a host
// of its own, while local programs open connections to the CAT server as fast as they can, one
// closing each at once and one leaving each open without a word: a newcomer's "f" is answered, and
// Debian's rigctl's, the radio's keep-alive goes on, a kbrx link handed over by a second start is
// acted on, and SIGTERM ends the program. The suite floods for 3 s; VM_FLOOD_FULL=1
// (bench/cat_flood.sh) for 60 s, with the figures printed. VM_PROGRAM names another build of the
// program to run instead.
#include "CatProgramFixture.h"

#include "cat/CatTestClient.h"
#include "platform/core/Process.h"
#include "support/sim/ArrivalCapture.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vm {
namespace {

using namespace std::chrono_literals;
using Clock = test::Clock;
using test::CatTestClient;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Opens connections to the port until `done`, closing each at once or keeping the last 100 open.
void openConnections(std::uint16_t port, bool abandon, const std::atomic<bool>& done,
                     std::atomic<long>& opened) {
    std::deque<std::unique_ptr<CatTestClient>> open;
    while (!done) {
        auto client = std::make_unique<CatTestClient>(port);
        opened += client->connected();
        if (abandon) {
            open.push_back(std::move(client));
            if (open.size() > 100) {
                open.pop_front();
            }
        }
    }
}

// The longest time from `from` to `to` without one of `arrivals`, in seconds.
double longestGap(const std::vector<sim::ArrivalCapture::Clock::time_point>& arrivals,
                  sim::ArrivalCapture::Clock::time_point from,
                  sim::ArrivalCapture::Clock::time_point to) {
    double longest = 0;
    for (const auto at : arrivals) {
        longest = std::max(longest, std::chrono::duration<double>(at - from).count());
        from = std::max(from, at);
    }
    return std::max(longest, std::chrono::duration<double>(to - from).count());
}

// The last `count` lines of `log` that hold `text`.
std::string lastLinesWith(const std::string& log, const std::string& text, std::size_t count) {
    std::deque<std::string> kept;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(text) != std::string::npos) {
            kept.push_back(line);
            if (kept.size() > count) {
                kept.pop_front();
            }
        }
    }
    std::string out;
    for (const std::string& line : kept) {
        out += line + "\n";
    }
    return out;
}

using CatFlood = test::CatProgramFixture;

TEST_F(CatFlood, TheProgramAnswersThroughAFloodOfCatConnectionsAndEndsOnSigterm) {
    const bool full = std::getenv("VM_FLOOD_FULL") != nullptr;
    test::ProgramRun run("cat_flood");
    ASSERT_NO_FATAL_FAILURE(launchWithCatServer(run));
    const std::uint16_t port = catPort;
    const qint64 pid = run.program().processId();

    // The radio's keep-alive as the radio's host received it, stamped by its kernel: a test
    // process this busy may read its socket late, a radio on its own machine would not.
    std::string whyNot;
    const auto pings = sim::ArrivalCapture::start(*radioNamespace, "|ping\n", &whyNot);
    ASSERT_TRUE(pings) << whyNot;
    const auto watchedFrom = sim::ArrivalCapture::Clock::now();
    std::atomic<bool> done{false};

    std::atomic<long> opened{0};
    const auto span = full ? Clock::duration(60s) : Clock::duration(3s);
    const auto every = full ? Clock::duration(2s) : Clock::duration(500ms);
    std::vector<std::thread> floods;
    for (int i = 0; i < (full ? 4 : 1); ++i) {
        for (const bool abandon : {false, true}) {
            floods.emplace_back([&, abandon] { openConnections(port, abandon, done, opened); });
        }
    }
    double slowestAnswer = 0;
    double slowestLink = 0;
    double slowestRigctl = 0;
    int links = 0;
    const auto check = [&](const char* when) {
        const auto asked = Clock::now();
        CatTestClient newcomer(port);
        const auto answer = newcomer.ask("f");
        const double took = secondsSince(asked);
        EXPECT_TRUE(answer) << when << ": the newcomer's f was not answered";
        // Debian's rigctl as a program meets the server: its opening queries, then "f".
        const ProcessResult rigctl = runProcess(
            "rigctl", {"-m", "2", "-r", "127.0.0.1:" + std::to_string(port), "f"}, Seconds(60));
        EXPECT_TRUE(rigctl.started) << "rigctl is missing: scripts/deps.sh installs it";
        EXPECT_EQ(rigctl.exitCode, 0)
            << when << ": rigctl said " << rigctl.output << "; the CAT server's last lines:\n"
            << lastLinesWith(run.log(), "CatServer:", 10);
        const std::string& said = rigctl.output;
        EXPECT_TRUE(
            said.size() > 1 && said.back() == '\n' &&
            std::all_of(said.begin(), said.end() - 1, [](char c) { return c >= '0' && c <= '9'; }))
            << when << ": rigctl's f gave " << said;
        const double link = handOver(run, links++);
        EXPECT_GE(link, 0) << when << ": the link was never acted on";
        std::cout << when << ": f answered in " << took * 1000 << " ms, rigctl's in "
                  << rigctl.elapsed.count() * 1000 << " ms, link acted on in " << link * 1000
                  << " ms\n";
        slowestRigctl = std::max(slowestRigctl, rigctl.elapsed.count());
        // The full flood measures the operator's second; the suite, on a loaded machine, only
        // that nothing was held.
        EXPECT_LT(took, full ? 1.0 : 20.0) << when;
        EXPECT_LT(link, full ? 1.0 : 20.0) << when;
        slowestAnswer = std::max(slowestAnswer, took);
        slowestLink = std::max(slowestLink, link);
    };
    const auto start = Clock::now();
    for (auto next = start + every / 2; next < start + span; next += every) {
        std::this_thread::sleep_until(next);
        check("during the flood");
    }
    done = true;
    for (auto& flood : floods) {
        flood.join();
    }
    const double rate = double(opened.load()) / secondsSince(start);
    check("after the flood");
    const double longestPingGap =
        longestGap(pings->arrivals(), watchedFrom, sim::ArrivalCapture::Clock::now());
    EXPECT_LT(longestPingGap, full ? 2.0 : 20.0) << "between the radio's pings";
    EXPECT_EQ(run.program().state(), QProcess::Running);

    const auto asked = Clock::now();
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    ASSERT_TRUE(run.program().waitForFinished(60000)) << "still running 60 s after SIGTERM";
    const double ended = secondsSince(asked);
    EXPECT_LT(ended, full ? 10.0 : 30.0);
    std::cout << "connections " << long(rate) << " a second; slowest f " << slowestAnswer * 1000
              << " ms, slowest rigctl " << slowestRigctl * 1000 << " ms, slowest link "
              << slowestLink * 1000 << " ms, longest between pings " << longestPingGap * 1000
              << " ms; ended " << ended * 1000 << " ms after SIGTERM\n";
}

}  // namespace
}  // namespace vm
