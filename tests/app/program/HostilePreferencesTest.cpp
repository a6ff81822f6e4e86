// The program started on a preferences file it cannot read, or can read only in part: it keeps
// running, says so in its log, keeps the file aside and tells the user once.
#include "ProgramRun.h"

#include "platform/core/AtomicFile.h"
#include "support/HostilePlists.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

using test::ProgramRun;

// Counts every match of part, overlapping ones too, because each search restarts one character
// past the previous match; for example "aaa" holds "aa" twice.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class HostilePreferences : public ::testing::TestWithParam<test::HostilePlist> {};

// Each hostile file becomes the preferences for a single run. The log must name it unreadable
// exactly once, the user must be told exactly once, and the one kept-aside copy must hold the same
// bytes.
TEST_P(HostilePreferences, LeaveTheProgramRunningWithTheFileAside) {
    ProgramRun run(GetParam().name);
    const std::string bytes = GetParam().bytes();
    ASSERT_TRUE(writeFileAtomically(run.preferences(), bytes));
    ASSERT_TRUE(run.startAndEnd()) << run.log();
    const std::string log = run.log();
    // Counting exactly one, rather than checking for any match, also catches a warning that is
    // repeated.
    EXPECT_EQ(count(log, "Defaults:load:unreadable preferences:["), 1u) << log;
    EXPECT_EQ(count(log, "tellPreferencesKeptAside:["), 1u);
    const auto aside = run.keptAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readWholeFile(aside[0]), bytes);
}

// Each plist's name becomes the test name, so GoogleTest needs these names to be unique and to use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, HostilePreferences, ::testing::ValuesIn(test::hostilePlists()),
                         [](const ::testing::TestParamInfo<test::HostilePlist>& c) {
                             return c.param.name;
                         });

// Only debug_state has the wrong type, so only that value falls back; the readable station name
// must survive in the preferences file.
TEST(HostilePreferencesOnce, ADateWhereANumberBelongsFallsBackAloneAndIsToldOnce) {
    ProgramRun run("date");
    ASSERT_TRUE(writeFileAtomically(
        run.preferences(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>debug_state</key><date>2021-03-04T05:06:07Z</date>"
        "<key>vmsdr_station_name</key><string>Shack</string></dict></plist>\n"));
    ASSERT_TRUE(run.startAndEnd()) << run.log();
    // The second start on the same preferences must add no second report, notice or kept-aside
    // copy.
    ASSERT_TRUE(run.startAndEnd()) << run.log();
    const std::string log = run.log();
    EXPECT_EQ(count(log, "Defaults:load:values not read:[debug_state]"), 1u) << log;
    EXPECT_EQ(count(log, "tellPreferencesKeptAside:["), 1u);
    EXPECT_EQ(run.keptAside().size(), 1u);
    const auto kept = readWholeFile(run.preferences());
    ASSERT_TRUE(kept);
    EXPECT_NE(kept->find("Shack"), std::string::npos);
}

}  // namespace
}  // namespace vm
