// The discovery budget on a clock the test holds: the known radios' announcements pass whatever
// the senders have spent, and another host announcing a known serial number spends only the
// budget of those others.
#include "radio/AnnouncementBudget.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace vm {
namespace {

const RadioIdentity kRadio{"0610-1122-6700-4321", "10.0.0.2", "DORO-6700", "Shack"};

// Announcements of radios that do not exist, from `sender`, as fast as they come; how many pass.
int flood(AnnouncementBudget& budget, const std::string& sender, int count,
          DispatchClock::time_point now) {
    int passed = 0;
    for (int n = 0; n < count; ++n) {
        const RadioIdentity ghost{fmt::format("GHOST-{}", n), sender, "DORO-6700", "Ghost"};
        passed += budget.take(sender, ghost, now) ? 1 : 0;
    }
    return passed;
}

TEST(AnnouncementBudget, AKnownRadioPassesWhateverFloodsFromItsAddress) {
    const auto now = DispatchClock::now();
    AnnouncementBudget budget;
    budget.setKnownRadios({kRadio});
    // Its own address, then many others: its sender's budget and the total are spent.
    EXPECT_EQ(flood(budget, kRadio.address, 1000, now), 20);
    for (int host = 3; host < 100; ++host) {
        flood(budget, fmt::format("10.0.0.{}", host), 100, now);
    }
    EXPECT_FALSE(budget.take("10.0.1.1", std::nullopt, now)) << "the total is spent";
    EXPECT_TRUE(budget.take(kRadio.address, kRadio, now));

    // Its serial number announced as another radio (another address, or another model) spends
    // the budget of those others; the radio still passes.
    RadioIdentity moved = kRadio;
    moved.address = "10.0.0.7";
    RadioIdentity otherModel = kRadio;
    otherModel.model = "DORO-9999";
    int others = 0;
    for (int n = 0; n < 500; ++n) {
        others += budget.take(moved.address, n % 2 ? moved : otherModel, now) ? 1 : 0;
    }
    EXPECT_EQ(others, 20);
    EXPECT_TRUE(budget.take(kRadio.address, kRadio, now));
    // Its name may change (the radio renamed) without leaving its budget.
    RadioIdentity renamed = kRadio;
    renamed.name = "Tower";
    EXPECT_TRUE(budget.take(kRadio.address, renamed, now));

    // A second later the others have ten more.
    const auto later = now + std::chrono::seconds(1);
    others = 0;
    for (int n = 0; n < 50; ++n) {
        others += budget.take(moved.address, moved, later) ? 1 : 0;
    }
    EXPECT_EQ(others, 10);

    // No longer known: it shares its address's spent budget again.
    budget.setKnownRadios({});
    EXPECT_FALSE(budget.take(kRadio.address, kRadio, now));
}

// A radio saved by name only (a preferences file of an earlier version) is known by its name.
TEST(AnnouncementBudget, ARadioKnownByNameOnlyPassesByItsName) {
    const auto now = DispatchClock::now();
    AnnouncementBudget budget;
    RadioIdentity named;
    named.name = kRadio.name;
    budget.setKnownRadios({named});
    flood(budget, kRadio.address, 1000, now);
    EXPECT_TRUE(budget.take(kRadio.address, kRadio, now));
    RadioIdentity otherName = kRadio;
    otherName.name = "Ghost";
    EXPECT_FALSE(budget.take(kRadio.address, otherName, now));
}

}  // namespace
}  // namespace vm
