// The receive ring's wait probe: each packet's wait runs from its writing to the start of the
// render that takes its first frame; what it held beyond the first render after the writing is
// the ring's share.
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
    EXPECT_THAT(probe.heldMs(0), ::testing::ElementsAre(0.0, 10.0, 20.0))
        << "the first render after all three started at 10 ms";
    probe.written(900, 31 * kMs);
    probe.written(1140, 41 * kMs);  // written while the render that takes it is under way
    probe.rendered(1000, 40 * kMs);
    probe.rendered(1200, 40 * kMs + kMs / 2);
    EXPECT_THAT(probe.waitsMs(3), ::testing::ElementsAre(9.0, -0.5));
    EXPECT_THAT(probe.heldMs(3), ::testing::ElementsAre(0.0, 0.0));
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
