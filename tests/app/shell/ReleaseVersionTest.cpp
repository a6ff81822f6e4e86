/*
 * Checks three version helpers against tables of cases: the running release number worked out from
 * a short version and a build, the window title made from them, and the latest release number read
 * from a version file's text.
 */
#include "app/shell/ReleaseVersion.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

// A build with a b in it counts one hundredth below its short version. For example, 2.31b2 gives
// 2.30 and 3b gives 2.99, and parts past the second are dropped.
TEST(ReleaseVersion, TheRunningVersionCountsATestBuildAsTheReleaseBefore) {
    const struct {
        const char* shortVersion;
        const char* build;
        double running;
    } cases[] = {
        {"2.30", "2.30", 2.30},     {"2.31", "2.31b2", 2.30}, {"0.1", "0.1.0", 0.10},
        {"2.3", "2.3.1", 2.30},     {"3", "3b", 2.99},        {"", "", 0},
        {"2.30.7", "2.30.7", 2.30},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(runningReleaseVersion(c.shortVersion, c.build), c.running)
            << c.shortVersion << " " << c.build;
    }
}

// Only a build containing a b shows itself in the title. Otherwise the short version is shown, so
// build 2.30.1 still gives v2.30.
TEST(ReleaseVersion, TheTitlesShowTheShortVersionAndATestBuildItsBuild) {
    const struct {
        const char* shortVersion;
        const char* build;
        const char* title;
    } cases[] = {
        {"2.30", "2.30.1", "velmoraSDR v2.30"},
        {"2.31", "2.31.0b4", "velmoraSDR v2.31.0b4"},
        {"0.1", "0.1.0", "velmoraSDR v0.1"},
        {"3.0", "b", "velmoraSDR vb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(versionTitleString(c.shortVersion, c.build), c.title) << c.build;
    }
}

// The first number in the text counts, kept to two decimals. For example, 2.312 gives 2.31, "2 or
// 3" gives 2, and text with no digits gives 0.
TEST(ReleaseVersion, TheVersionFileGivesTheNumberBetweenItsDigits) {
    const struct {
        const char* text;
        double latest;
    } cases[] = {
        {"2.31", 2.31},
        {"2.31\n", 2.31},
        {"version 2.31 released", 2.31},
        {"\xef\xbb\xbf"
         "2.4",
         2.40},
        {"2.312", 2.31},
        {"7", 7},
        {"letters only", 0},
        {"", 0},
        {"-.", 0},
        {"2.31.5", 2.31},
        {"2 or 3", 2},
        {"99999999999999999999", 1e20},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(latestReleaseVersion(c.text), c.latest) << c.text;
    }
}

}  // namespace
}  // namespace vm
