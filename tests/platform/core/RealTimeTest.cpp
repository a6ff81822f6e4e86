// Real-time priority for the audio threads: the sound server's granter is asked first, and only
// the owner that installed it takes it away; each change is seen by threads that were refused.
#include "platform/core/RealTime.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vm {
namespace {

TEST(RealTime, TheGranterIsAskedFirstAndOnlyItsOwnerTakesItAway) {
    const int owner = 0, other = 0;
    std::vector<int> asked;
    const std::uint64_t before = realtime::generation();
    realtime::setGranter(&owner, [&](int priority) {
        asked.push_back(priority);
        return true;
    });
    EXPECT_NE(realtime::generation(), before);
    // On a thread of its own: the test's thread keeps its scheduling whatever happens.
    std::thread([] { EXPECT_TRUE(realtime::makeThisThreadRealTime(42)); }).join();
    EXPECT_EQ(asked, std::vector<int>{42});

    const std::uint64_t installed = realtime::generation();
    realtime::clearGranter(&other);
    EXPECT_EQ(realtime::generation(), installed);
    std::thread([] { realtime::makeThisThreadRealTime(7); }).join();
    EXPECT_EQ(asked, (std::vector<int>{42, 7}));

    realtime::clearGranter(&owner);
    EXPECT_NE(realtime::generation(), installed);
    std::thread([] { realtime::makeThisThreadRealTime(7); }).join();
    EXPECT_EQ(asked.size(), 2u) << "a granter taken away is not asked";
}

}  // namespace
}  // namespace vm
