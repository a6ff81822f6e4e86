// The declared preferences keep the stored forms that preference files of earlier runs hold: a
// check box's state as the integer 0 or 1, a switch as a boolean. Either form reads back as the
// switch, and nothing stored reads as the declared default.
#include "platform/core/Defaults.h"
#include "prefs/PreferenceValues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vm {
namespace {

constexpr prefs::State kState{"test_state", true};
constexpr prefs::Flag kFlag{"test_flag", true};

class PreferenceValues : public ::testing::Test {
protected:
    void SetUp() override { forget(); }
    void TearDown() override { forget(); }

    static void forget() {
        for (const char* key : {"test_state", "test_flag"}) {
            Defaults::standard().remove(key);
        }
    }
    static PlistValue storedUnder(const char* key) {
        return Defaults::standard().object(key).value_or(PlistValue());
    }
};

TEST_F(PreferenceValues, AStateIsStoredAsAnIntegerAndAFlagAsABoolean) {
    prefs::store(kState, false);
    prefs::store(kFlag, false);
    EXPECT_EQ(storedUnder("test_state"), PlistValue(std::int64_t{0}));
    EXPECT_EQ(storedUnder("test_flag"), PlistValue(false));
    prefs::store(kState, true);
    EXPECT_EQ(storedUnder("test_state"), PlistValue(std::int64_t{1}));
}

TEST_F(PreferenceValues, EitherFormReadsBackAndNothingStoredReadsTheDeclaredDefault) {
    EXPECT_TRUE(prefs::read(kState));
    EXPECT_TRUE(prefs::read(kFlag));
    Defaults::standard().set("test_state", false);
    Defaults::standard().set("test_flag", std::int64_t{0});
    EXPECT_FALSE(prefs::read(kState));
    EXPECT_FALSE(prefs::read(kFlag));
}

}  // namespace
}  // namespace vm
