// The discovery budget on a clock the test holds: the known radios' announcements pass whatever
// the senders have spent, another host announcing a known serial number spends only the budget
// of those others, and a copy of the radio's announcement with another name or port only its own,
// whatever it names leaving the port the radio was opened at its budget.
#include "radio/AnnouncementBudget.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace vm {
namespace {

const RadioIdentity kRadio{"0610-1122-6700-4321", "10.0.0.2", "DORO-6700", "Shack"};

// An announcement of `radio` naming the radio's command port 4992, or `port`.
AnnouncedRadio saying(const RadioIdentity& radio, int port = 4992) { return {radio, port}; }

// Announcements of radios that do not exist, from `sender`, as fast as they come; how many pass.
int flood(AnnouncementBudget& budget, const std::string& sender, int count,
          DispatchClock::time_point now) {
    int passed = 0;
    for (int n = 0; n < count; ++n) {
        const RadioIdentity ghost{fmt::format("GHOST-{}", n), sender, "DORO-6700", "Ghost"};
        passed += budget.take(sender, saying(ghost), now) ? 1 : 0;
    }
    return passed;
}

TEST(AnnouncementBudget, AKnownRadioPassesWhateverFloodsFromItsAddress) {
    const auto now = DispatchClock::now();
    AnnouncementBudget budget;
    budget.setKnownRadios({{kRadio, 0}});
    // Its own address, then many others: its sender's budget and the total are spent.
    EXPECT_EQ(flood(budget, kRadio.address, 1000, now), 20);
    for (int host = 3; host < 100; ++host) {
        flood(budget, fmt::format("10.0.0.{}", host), 100, now);
    }
    EXPECT_FALSE(budget.take("10.0.1.1", std::nullopt, now)) << "the total is spent";
    EXPECT_TRUE(budget.take(kRadio.address, saying(kRadio), now));

    // Its serial number announced as another radio (another address, or another model) spends
    // the budget of those others; the radio still passes.
    RadioIdentity moved = kRadio;
    moved.address = "10.0.0.7";
    RadioIdentity otherModel = kRadio;
    otherModel.model = "DORO-9999";
    int others = 0;
    for (int n = 0; n < 500; ++n) {
        others += budget.take(moved.address, saying(n % 2 ? moved : otherModel), now) ? 1 : 0;
    }
    EXPECT_EQ(others, 20);
    EXPECT_TRUE(budget.take(kRadio.address, saying(kRadio), now));
    // Renamed, it draws from a budget apart from those others.
    RadioIdentity renamed = kRadio;
    renamed.name = "Tower";
    EXPECT_TRUE(budget.take(kRadio.address, saying(renamed), now));

    // A second later the others have ten more.
    const auto later = now + std::chrono::seconds(1);
    others = 0;
    for (int n = 0; n < 50; ++n) {
        others += budget.take(moved.address, saying(moved), later) ? 1 : 0;
    }
    EXPECT_EQ(others, 10);

    // No longer known: it shares its address's spent budget again.
    budget.setKnownRadios({});
    EXPECT_FALSE(budget.take(kRadio.address, saying(kRadio), now));
}

// A radio saved by name only (a preferences file of an earlier version) is known by its name.
TEST(AnnouncementBudget, ARadioKnownByNameOnlyPassesByItsName) {
    const auto now = DispatchClock::now();
    AnnouncementBudget budget;
    RadioIdentity named;
    named.name = kRadio.name;
    budget.setKnownRadios({{named, 0}});
    flood(budget, kRadio.address, 1000, now);
    EXPECT_TRUE(budget.take(kRadio.address, saying(kRadio), now));
    RadioIdentity otherName = kRadio;
    otherName.name = "Ghost";
    EXPECT_FALSE(budget.take(kRadio.address, saying(otherName), now));
}

// Copies of the radio's announcement sent as fast as they can be with its own source address,
// naming another port or name: each port spends a budget of its own, other names one budget
// together, and ports past a few the budget of the others of its serial number; the radio's own
// still passes.
TEST(AnnouncementBudget, CopiesOfTheRadioNamingAnotherPortOrNameSpendOnlyTheirOwn) {
    const auto now = DispatchClock::now();
    AnnouncementBudget budget;
    budget.setKnownRadios({{kRadio, 0}});
    RadioIdentity evil = kRadio;
    evil.name = "EvilRadio";
    const auto passing = [&](const AnnouncedRadio& announced, int count) {
        int passed = 0;
        for (int n = 0; n < count; ++n) {
            passed += budget.take(kRadio.address, announced, now) ? 1 : 0;
        }
        return passed;
    };
    EXPECT_EQ(passing(saying(kRadio, 9), 1000), 20);
    EXPECT_EQ(passing(saying(evil), 500) + passing(saying(evil, 9), 500), 20);
    EXPECT_EQ(passing(saying(kRadio, 4993), 1000), 20);
    EXPECT_TRUE(budget.take(kRadio.address, saying(kRadio), now)) << "after the copies";
    EXPECT_EQ(passing(saying(kRadio, 4994), 1000), 20);
    // A fifth and a sixth port share the budget of its serial number's others.
    int passed = 0;
    for (int n = 0; n < 100; ++n) {
        passed += budget.take(kRadio.address, saying(kRadio, 5000 + n % 2), now) ? 1 : 0;
    }
    EXPECT_EQ(passed, 20);
    EXPECT_TRUE(budget.take(kRadio.address, saying(kRadio), now));
}

// Copies from its own address naming six other ports, as fast as they can be sent and heard
// before the radio: the port it was opened at keeps a budget of its own, whatever order they come
// in, and so does that port once the radio is opened at one that only copies named before.
TEST(AnnouncementBudget, ThePortTheRadioWasOpenedAtPassesWhateverPortsCopiesName) {
    const auto now = DispatchClock::now();
    AnnouncementBudget budget;
    budget.setKnownRadios({{kRadio, 4992}, {kRadio, 0}});
    for (int n = 0; n < 6000; ++n) {
        budget.take(kRadio.address, saying(kRadio, 9 + n % 6), now);
    }
    int passed = 0;
    for (int n = 0; n < 100; ++n) {
        passed += budget.take(kRadio.address, saying(kRadio), now) ? 1 : 0;
    }
    EXPECT_EQ(passed, 20);
    EXPECT_FALSE(budget.take(kRadio.address, saying(kRadio, 13), now)) << "the others are spent";

    budget.setKnownRadios({{kRadio, 13}});
    EXPECT_TRUE(budget.take(kRadio.address, saying(kRadio, 13), now));
}

}  // namespace
}  // namespace vm
