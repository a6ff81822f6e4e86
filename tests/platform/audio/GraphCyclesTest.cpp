// A stream's process calls read on the graph's clock: the time the graph passed over the stream,
// the cycle's length, and, for a source, the calls after a stall whose period no recorder would
// hear (the second and later calls of a burst as the graph catches up, a second call in a cycle
// already served), which it withholds.
#include "platform/audio/GraphCycles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vm {
namespace {

constexpr std::uint64_t kQuantum = 1024;
constexpr double kCycleSeconds = kQuantum / 48000.0;  // 21.3 ms

// The graph's clock at cycle `n` of a 48 kHz graph.
GraphClock cycle(std::uint64_t n) { return {n * kQuantum, kQuantum, 1, 48000}; }

struct Step {
    std::uint64_t cycle;  // the graph's cycle at the call
    double at;            // when the call comes, in seconds
    bool served;          // a source gives a period
    double missedCycles;  // the graph ran on without the stream for this many cycles before it
};

struct CallsCase {
    const char* name;
    std::vector<Step> steps;
};
void PrintTo(const CallsCase& c, std::ostream* out) { *out << c.name; }

class GraphCallsOfASource : public ::testing::TestWithParam<CallsCase> {};

TEST_P(GraphCallsOfASource, ServesEachCycleOnceAndWithholdsWhatNoRecorderHears) {
    GraphCycles cycles;
    int call = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE("call " + std::to_string(call++));
        const auto answer = cycles.call(cycle(step.cycle), std::uint64_t(step.at * 1e9), true);
        EXPECT_EQ(answer.served, step.served);
        EXPECT_NEAR(answer.missedSeconds, step.missedCycles * kCycleSeconds, 1e-9);
        EXPECT_NEAR(answer.cycleSeconds, kCycleSeconds, 1e-12);
    }
}

constexpr double kT = kCycleSeconds;

INSTANTIATE_TEST_SUITE_P(
    Calls, GraphCallsOfASource,
    ::testing::Values(
        CallsCase{"OnTime",
                  {{0, 10.0, true, 0}, {1, 10.0 + kT, true, 0}, {2, 10.0 + 2 * kT, true, 0}}},
        // The server stopped for four cycles: its driver runs the cycles it owes back to back, the
        // source called at each within a fraction of a millisecond; the first is served, the
        // others withheld, and the time passed over is reported at the next call served.
        CallsCase{"CatchingUpAfterAStall",
                  {{10, 10.0, true, 0},
                   {14, 10.0 + 5 * kT, true, 3},
                   {15, 10.0 + 5 * kT + 0.00005, false, 0},
                   {16, 10.0 + 5 * kT + 0.0003, false, 0},
                   {17, 10.0 + 6 * kT, true, 2}}},
        CallsCase{"CalledTwiceInACycle",
                  {{20, 10.0, true, 0},
                   {21, 10.0 + kT, true, 0},
                   {21, 10.0 + 1.5 * kT, false, 0},
                   {22, 10.0 + 2 * kT, true, 0}}},
        // A call late in its cycle and the next on time: more than the burst's gap apart, both
        // are served.
        CallsCase{
            "ALateCallThenOneOnTime",
            {{30, 10.0, true, 0}, {31, 10.0 + 1.8 * kT, true, 0}, {32, 10.0 + 2 * kT, true, 0}}}),
    [](const auto& test) { return std::string(test.param.name); });

// A sink takes whatever the graph hands it, however often it is called, and hears how long the
// graph's cycle is; a stream that was paused counts no stall over the pause.
TEST(GraphCalls, ASinkIsServedEveryCallAndAPauseIsNoStall) {
    GraphCycles cycles;
    const auto first = cycles.call(cycle(0), 1'000'000'000, false);
    EXPECT_TRUE(first.served);
    EXPECT_NEAR(first.cycleSeconds, kCycleSeconds, 1e-12);
    const auto again = cycles.call(cycle(0), 1'000'001'000, false);
    EXPECT_TRUE(again.served);
    EXPECT_EQ(again.missedSeconds, 0);
    const auto late = cycles.call(cycle(3), 1'000'002'000, false);
    EXPECT_TRUE(late.served);
    EXPECT_NEAR(late.missedSeconds, 2 * kCycleSeconds, 1e-9);

    cycles.restart();
    const auto resumed = cycles.call(cycle(400), 2'000'000'000, true);
    EXPECT_TRUE(resumed.served);
    EXPECT_EQ(resumed.missedSeconds, 0);
}

}  // namespace
}  // namespace vm
