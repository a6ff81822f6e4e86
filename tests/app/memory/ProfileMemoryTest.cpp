// The saved profile names of a radio, and the profiles a deletion may offer.
#include "app/memory/ProfileNames.h"
#include "platform/core/Defaults.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

// Each serial gets its own dictionary in the standard defaults. Only a saved global name lets the
// saved names count. Without it, even stored transmit and mic names give way to "Default", as
// S-NOGLOBAL shows. With only the global name, the other two fall back one by one, as S-GLOBALONLY
// shows. A plain string value, an absent serial and an empty serial all read as nothing saved.
TEST(ProfileNames, SavedNamesOrDefaultForAllThree) {
    Defaults& defaults = Defaults::standard();
    defaults.set("S-FULL", PlistDict{{"saved_profile_name", "Contest"},
                                     {"saved_tx_profile_name", "Low power"},
                                     {"saved_mic_profile_name", "Headset"}});
    defaults.set("S-NOGLOBAL", PlistDict{{"saved_tx_profile_name", "Low power"},
                                         {"saved_mic_profile_name", "Headset"}});
    defaults.set("S-GLOBALONLY", PlistDict{{"saved_profile_name", "Contest"}});
    defaults.set("S-EMPTY", PlistDict{{"saved_profile_name", ""},
                                      {"saved_tx_profile_name", ""},
                                      {"saved_mic_profile_name", ""}});
    defaults.set("S-TEXT", std::string("not a dictionary"));
    const ProfileNames defaultNames{"Default", "Default", "Default"};
    const struct {
        const char* serial;
        ProfileNames names;
    } cases[] = {
        {"S-FULL", {"Contest", "Low power", "Headset"}},
        {"S-NOGLOBAL", defaultNames},
        {"S-GLOBALONLY", {"Contest", "Default", "Default"}},
        {"S-EMPTY", {"", "", ""}},  // saved while the radio had none: kept as saved
        {"S-TEXT", defaultNames},
        {"S-ABSENT", defaultNames},
        {"", defaultNames},
    };
    for (const auto& c : cases) {
        // Streaming the serial into the failure message names the case that broke, since all cases
        // share one loop.
        EXPECT_EQ(savedProfileNames(c.serial), c.names) << c.serial;
    }

    // The empty transmit name checks that an empty string survives a store and read back, rather
    // than turning into "Default".
    const ProfileNames stored{"Net", "", "Desk"};
    EXPECT_TRUE(storeProfileNames("S-STORED", stored));
    EXPECT_EQ(savedProfileNames("S-STORED"), stored);
    // Storing under an empty serial is refused, and nothing may be left under the empty key
    // afterwards.
    EXPECT_FALSE(storeProfileNames("", stored));
    EXPECT_FALSE(defaults.object(""));
}

// The result keeps the titles' order and drops "Default" and the selected title wherever they sit.
// With no selection ("") only "Default" is dropped, and an empty title list gives an empty result.
TEST(ProfileNames, TheLoadedProfileAndDefaultAreNeverOfferedForDeletion) {
    using Titles = std::vector<std::string>;
    const struct {
        Titles titles;
        const char* selected;
        Titles deletable;
    } cases[] = {
        {{"Default", "Contest", "DX", "Ragchew"}, "DX", {"Contest", "Ragchew"}},
        {{"Default", "Contest"}, "Contest", {}},  // nothing left: "No Profiles"
        {{"Contest", "Default"}, "Default", {"Contest"}},
        {{"Contest", "DX"}, "", {"Contest", "DX"}},  // nothing loaded
        {{}, "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(deletableProfiles(c.titles, c.selected), c.deletable) << c.selected;
    }
}

}  // namespace
}  // namespace vm
