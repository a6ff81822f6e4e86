// The receive ring's wait probe: each packet's wait runs from its writing to the start of the
// render that takes its first frame.
#include "audio/RingWaitProbe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vm {
namespace {

constexpr std::int64_t kMs = 1000000;

TEST(RingWaitProbe, EachPacketWaitsUntilTheRenderThatTakesItsFirstFrame) {
    RingWaitProbe probe;
    probe.written(0, 0);
    probe.written(240, 4 * kMs);
    probe.written(480, 9 * kMs);
    probe.rendered(200, 10 * kMs);  // the first packet begins to play
    probe.rendered(440, 20 * kMs);  // the second
    EXPECT_THAT(probe.waitsMs(0), ::testing::ElementsAre(10.0, 16.0));
    probe.rendered(900, 30 * kMs);  // the third, with a cut that took frames beyond it
    EXPECT_EQ(probe.count(), 3u);
    EXPECT_THAT(probe.waitsMs(2), ::testing::ElementsAre(21.0));
}

TEST(RingWaitProbe, PacketsBeyondWhatItHoldsPendingAreNotMeasured) {
    RingWaitProbe probe;
    for (std::uint64_t p = 0; p < RingWaitProbe::kPending + 10; ++p) {
        probe.written(p * 240, 0);
    }
    probe.rendered(1000000, kMs);
    EXPECT_EQ(probe.count(), RingWaitProbe::kPending);
    probe.written(1000000, 2 * kMs);
    probe.rendered(1000001, 3 * kMs);
    EXPECT_THAT(probe.waitsMs(RingWaitProbe::kPending), ::testing::ElementsAre(1.0));
}

}  // namespace
}  // namespace vm
