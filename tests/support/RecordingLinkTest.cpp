// The recording link of the radio objects' tests and fuzz targets: without a window it keeps every
// command; with one it keeps the last ones and counts them all, so a fuzz run that sends millions
// of commands holds and copies no more than the window.
#include "support/RecordingLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vm::test {
namespace {

using Commands = std::vector<std::string>;

TEST(RecordingLink, KeepsEveryCommandWithoutAWindow) {
    RecordingLink link;
    for (int i = 0; i < 100; ++i) {
        link.commandToRadio("c" + std::to_string(i));
    }
    EXPECT_EQ(link.commands().size(), 100u);
    EXPECT_EQ(link.recorded(), 100u);
    EXPECT_EQ(link.commandsSince(98), (Commands{"c98", "c99"}));
}

TEST(RecordingLink, AWindowKeepsTheLastCommandsAndCountsThemAll) {
    RecordingLink link(3);
    for (int i = 0; i < 100000; ++i) {
        link.commandToRadio("c" + std::to_string(i), {});
    }
    EXPECT_EQ(link.recorded(), 100000u);
    EXPECT_EQ(link.commands(), (Commands{"c99997", "c99998", "c99999"}));
    EXPECT_EQ(link.receivers().size(), 3u);
    EXPECT_EQ(link.commandsSince(99998), (Commands{"c99998", "c99999"}));
    EXPECT_EQ(link.commandsSince(100000), Commands{});
    // Asked for more than the window still holds: what it holds.
    EXPECT_EQ(link.commandsSince(5), link.commands());
}

}  // namespace
}  // namespace vm::test
