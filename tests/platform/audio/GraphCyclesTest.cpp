// A stream's process calls read on the graph's clock: the time the graph passed over the stream,
// and, for a source, the calls after a stall whose period no recorder would hear (a second call in
// a cycle already served, a cycle the graph runs only to catch up), which it withholds.
#include "platform/audio/GraphCycles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vm {
namespace {

constexpr std::uint64_t kQuantum = 1024;
constexpr std::uint64_t kCycleNs = 21333333;  // 1024 samples at 48 kHz

// The graph's clock at cycle `n` of a 48 kHz graph: its position, and its start and the next's on
// the driver's time line.
GraphClock cycle(std::uint64_t n) {
    return {n * kQuantum,
            kQuantum,
            1,
            48000,
            1'000'000'000 + n * kCycleNs,
            1'000'000'000 + (n + 1) * kCycleNs};
}

struct Step {
    std::uint64_t cycle;    // the graph's cycle at the call
    double lateCycles;      // when the call comes, in cycles after that cycle began
    bool served;            // a source gives a period
    double missedCycles;    // the graph ran on without the stream for this many cycles before it
    bool nextKnown = true;  // the clock says when the next cycle is due
};

struct CallsCase {
    const char* name;
    std::vector<Step> steps;
};
void PrintTo(const CallsCase& c, std::ostream* out) { *out << c.name; }

class GraphCallsOfASource : public ::testing::TestWithParam<CallsCase> {};

TEST_P(GraphCallsOfASource, ServesEachCycleOnceAndWithholdsWhatNoRecorderHears) {
    GraphCycles cycles;
    int at = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE("call " + std::to_string(at++));
        GraphClock clock = cycle(step.cycle);
        if (!step.nextKnown) {
            clock.nextNsec = 0;
        }
        const auto now = clock.nsec + std::uint64_t(step.lateCycles * double(kCycleNs));
        const GraphCycles::Call call = cycles.call(clock, now, true);
        EXPECT_EQ(call.served, step.served);
        EXPECT_NEAR(call.missedSeconds, step.missedCycles * kQuantum / 48000.0, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, GraphCallsOfASource,
    ::testing::Values(
        CallsCase{"OnTime", {{0, 0.01, true, 0}, {1, 0.02, true, 0}, {2, 0.5, true, 0}}},
        // The server stopped for four cycles: its driver runs the cycles it owes at once, and only
        // the one that is due now reaches the recorders; the time is reported once, at it.
        CallsCase{"CatchingUpAfterAStall",
                  {{10, 0.01, true, 0},
                   {12, 3.1, false, 0},
                   {14, 1.05, false, 0},
                   {15, 0.04, true, 4},
                   {16, 0.01, true, 0}}},
        CallsCase{
            "CalledTwiceInACycle",
            {{20, 0.01, true, 0}, {24, 0.3, true, 3}, {24, 0.31, false, 0}, {25, 0.01, true, 0}}},
        // A graph whose clock does not say when its next cycle is due withholds nothing late.
        CallsCase{"LateWithoutTheNextCyclesTime",
                  {{30, 0.01, true, 0, false}, {31, 5.0, true, 0, false}}}),
    [](const auto& test) { return std::string(test.param.name); });

// A sink takes whatever the graph hands it, however often it is called, and hears how long the
// graph's cycle is; a stream that was paused counts no stall over the pause.
TEST(GraphCalls, ASinkIsServedEveryCallAndAPauseIsNoStall) {
    GraphCycles cycles;
    const auto first = cycles.call(cycle(0), cycle(0).nsec, false);
    EXPECT_TRUE(first.served);
    EXPECT_NEAR(first.cycleSeconds, kQuantum / 48000.0, 1e-12) << "the cycle's length";
    const auto again = cycles.call(cycle(0), cycle(0).nsec + 1000, false);
    EXPECT_TRUE(again.served);
    EXPECT_EQ(again.missedSeconds, 0);
    const auto late = cycles.call(cycle(3), cycle(5).nsec, false);
    EXPECT_TRUE(late.served);
    EXPECT_NEAR(late.missedSeconds, 2 * kQuantum / 48000.0, 1e-9);

    cycles.restart();
    const auto resumed = cycles.call(cycle(400), cycle(400).nsec, true);
    EXPECT_TRUE(resumed.served);
    EXPECT_EQ(resumed.missedSeconds, 0);
}

}  // namespace
}  // namespace vm
