// Saves made a while after a change, and every save still waiting made at once as an end that may
// be cut short begins: each change waiting is saved once, and what has no change waiting, or is
// gone, is not saved.
#include "platform/core/SaveSoon.h"

#include "support/QueueBarrier.h"

#include <gtest/gtest.h>

#include <memory>

namespace vm {
namespace {

using namespace std::chrono_literals;

TEST(SaveSoon, SaveAllNowSavesEveryChangeWaitingOnce) {
    int frames = 0;
    int stacks = 0;
    int layouts = 0;
    int gone = 0;
    SaveSoon frame(500ms, [&] { ++frames; });
    SaveSoon stack(2s, [&] { ++stacks; });
    SaveSoon layout(400ms, [&] { ++layouts; });
    auto dropped = std::make_unique<SaveSoon>(2s, [&] { ++gone; });
    frame.changed();
    stack.changed();
    stack.changed();
    dropped->changed();
    dropped.reset();  // its owner saves as it goes

    SaveSoon::saveAllNow();
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(stacks, 1);
    EXPECT_EQ(layouts, 0) << "nothing changed";
    EXPECT_EQ(gone, 0);
    EXPECT_FALSE(frame.pending());
    // The delayed looks then find nothing left to save.
    test::advanceBarrier(DispatchQueue::main(), 3s);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(stacks, 1);

    // A change made while the look of the one saved before still waits is found by the next.
    frame.changed();
    SaveSoon::saveAllNow();
    frame.changed();
    SaveSoon::saveAllNow();
    SaveSoon::saveAllNow();
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(stacks, 1);
}

}  // namespace
}  // namespace vm
