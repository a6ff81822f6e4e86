// Places on the CAT server go to the programs that use them: one that sent a line within the last
// minute keeps its place against any crowd of newcomers, which are then refused (and said so at
// most once a second); a newcomer takes the place of one idle longer than that. Connections that
// never send a line, as fast as a program can open them, cost the others nothing: a program in
// use is answered every time, a newcomer is served, and the radio's keep-alive goes on.
#include "CatServerSession.h"

#include "cat/CatTestClient.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <iostream>
#include <list>
#include <thread>

namespace vm {
namespace {

using test::CatServerSession;
using test::CatTestClient;
using test::waitFor;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::size_t linesWith(const test::LogCapture& log, const std::string& text) {
    const auto lines = log.lines();
    return std::size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

TEST_F(CatServerSession, ProgramsInUseKeepTheirPlacesAndANewcomerIsRefused) {
    test::LogCapture log;
    std::list<CatTestClient> inUse;
    for (int i = 0; i < CatServer::kMostClients; ++i) {
        inUse.emplace_back(port);
        ASSERT_EQ(inUse.back().ask("f"), "14074000\n") << i;
    }
    const auto asked = Clock::now();
    for (int i = 0; i < 10; ++i) {
        CatTestClient newcomer(port);
        ASSERT_TRUE(newcomer.send("f\n"));
        EXPECT_TRUE(newcomer.endedByServer()) << i;
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - asked);
    const std::size_t refusals = linesWith(log, "] refused: all 64 places are in use (");
    EXPECT_GE(refusals, 1u);
    EXPECT_LE(refusals, std::size_t(1 + seconds.count())) << "at most a line a second";
    for (CatTestClient& program : inUse) {
        EXPECT_EQ(program.ask("f"), "14074000\n");
    }

    // A minute later, the one that said nothing since gives its place to a newcomer.
    passTime(std::chrono::seconds(int(CatServer::kInUse) + 1));
    for (auto it = std::next(inUse.begin()); it != inUse.end(); ++it) {
        ASSERT_EQ(it->ask("f"), "14074000\n");
    }
    CatTestClient newcomer(port);
    EXPECT_EQ(newcomer.ask("f"), "14074000\n");
    EXPECT_TRUE(inUse.front().endedByServer());
    EXPECT_EQ(server->clientCount(), CatServer::kMostClients);
}

// What the other programs do while one polls.
enum class Crowd { abandonedConnections, chattyProgramsAndNewcomers };

struct CrowdCase {
    const char* name;
    Crowd crowd;
};

class CatPollerInACrowd : public CatServerSession,
                          public ::testing::WithParamInterface<CrowdCase> {};

// A logger polling once a second among seventy connections a second that say nothing, or among
// 64 chatty programs and a newcomer a second, ten times faster here.
TEST_P(CatPollerInACrowd, IsAnsweredEveryTime) {
    CatTestClient poller(port);
    ASSERT_EQ(poller.ask("f"), "14074000\n");
    std::atomic<bool> done{false};
    std::thread crowd([&] {
        if (GetParam().crowd == Crowd::abandonedConnections) {
            // 700 a second, each kept 0.3 s without a word.
            std::deque<std::pair<Clock::time_point, std::unique_ptr<CatTestClient>>> open;
            for (auto next = Clock::now(); !done; next += 1428us) {
                std::this_thread::sleep_until(next);
                open.emplace_back(Clock::now(), std::make_unique<CatTestClient>(port));
                while (Clock::now() - open.front().first > 300ms) {
                    open.pop_front();
                }
            }
            return;
        }
        std::list<CatTestClient> chatty;
        for (int i = 0; i < CatServer::kMostClients; ++i) {
            chatty.emplace_back(port);
        }
        std::unique_ptr<CatTestClient> newcomer;
        for (auto next = Clock::now(); !done; next += 50ms) {
            std::this_thread::sleep_until(next);
            for (CatTestClient& program : chatty) {
                program.ask("f");
            }
            newcomer = std::make_unique<CatTestClient>(port);
            newcomer->send("f\n");
        }
    });
    int answered = 0;
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(100ms);
        answered += poller.ask("f") == "14074000\n";
    }
    done = true;
    crowd.join();
    EXPECT_EQ(answered, 30);
}

INSTANTIATE_TEST_SUITE_P(Crowds, CatPollerInACrowd,
                         ::testing::Values(CrowdCase{"abandoned_connections",
                                                     Crowd::abandonedConnections},
                                           CrowdCase{"chatty_programs_and_newcomers",
                                                     Crowd::chattyProgramsAndNewcomers}),
                         [](const auto& param) { return std::string(param.param.name); });

// Two programs open 250 connections a second each for three seconds (the rate a loaded two-core
// machine affords; bench/cat_flood.sh floods the program as fast as it can), one closing each at
// once, the other leaving each open without a word: none of them takes a place, a newcomer is
// answered throughout, the main queue runs, and the radio's keep-alive never stops.
TEST_F(CatServerSession, AFloodOfConnectionsCostsTheOthersNothing) {
    std::atomic<bool> done{false};
    std::atomic<long> opened{0};
    const auto opening = [&](bool abandon) {
        std::deque<std::unique_ptr<CatTestClient>> open;
        for (auto next = Clock::now(); !done; next += 4ms) {
            std::this_thread::sleep_until(next);
            auto client = std::make_unique<CatTestClient>(port);
            opened += client->connected();
            if (abandon) {
                open.push_back(std::move(client));
                if (open.size() > 200) {
                    open.pop_front();
                }
            }
        }
    };
    // The radio's keep-alive, as the session sees its answers.
    std::atomic<double> longestPingGap{0};
    std::thread pings([&] {
        auto last = rig.radio->lastPingRxtime();
        auto seen = Clock::now();
        while (!done) {
            std::this_thread::sleep_for(10ms);
            const auto now = rig.radio->lastPingRxtime();
            if (now != last) {
                longestPingGap =
                    std::max(longestPingGap.load(),
                             std::chrono::duration<double>(Clock::now() - seen).count());
                last = now;
                seen = Clock::now();
            }
        }
    });
    std::thread closing(opening, false);
    std::thread abandoning(opening, true);
    double slowest = 0;
    int asked = 0;
    for (const auto end = Clock::now() + 3s; Clock::now() < end; ++asked) {
        const auto began = Clock::now();
        CatTestClient newcomer(port);
        const auto answer = newcomer.ask("f");
        EXPECT_EQ(answer, "14074000\n") << "newcomer " << asked;
        if (answer != "14074000\n") {
            break;  // the flooding threads are joined below
        }
        test::mainQueueBarrier();
        slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - began).count());
        std::this_thread::sleep_for(100ms);
    }
    done = true;
    closing.join();
    abandoning.join();
    pings.join();
    std::cout << opened.load() / 3 << " connections a second; slowest newcomer " << slowest * 1000
              << " ms; longest between the radio's answers to pings " << longestPingGap * 1000
              << " ms\n";
    // The suite, on a loaded machine, shows that nothing was held; bench/cat_flood.sh measures.
    EXPECT_LT(slowest, 20.0);
    EXPECT_LT(longestPingGap.load(), 20.0);
    EXPECT_GT(opened.load(), 500);
    ASSERT_FALSE(counts.empty());
    EXPECT_LE(*std::max_element(counts.begin(), counts.end()), 2) << "only newcomers took places";
}

}  // namespace
}  // namespace vm
