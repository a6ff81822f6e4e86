// Band stacks: band edges, growing with its cap, stepping round, cleaning on reading, and the
// keyed-archive file with its defaults.
#include "app/memory/BandStacks.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/Process.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

namespace vm {
namespace {

// Every test file lives under HOME; the default name is the real stack file's name.
std::filesystem::path stackPath(const char* name = kBandStackFileName) {
    return std::filesystem::path(std::getenv("HOME")) / name;
}

// A clock that ticks one second per entry made.
BandStacks::Clock tickingClock() {
    // The first call returns 101, the next 102, and so on, so the first entry saved in a test gets
    // stamp 101.
    return [t = 100.0]() mutable { return ArchiveDate{t += 1}; };
}

// Builds a shared entry with the given text, mode and time stamp, taken as they are without
// cleaning.
StackEntry entry(const char* mhz, const char* mode, double stamp) {
    return std::make_shared<FrequencyAndMode>(FrequencyAndMode{mhz, mode, ArchiveDate{stamp}});
}

TEST(BandStacksTest, BandNamesIncludeBothEdges) {
    struct Case {
        double mhz;
        const char* band;
    };
    // Both band edges count as inside: 14.0 and 14.35 are 20M, while 13.9999 and 14.3501 belong to
    // no band. 144.2 lies outside every band here.
    for (const Case& c : {Case{14.35, "20M"}, Case{14.3501, ""}, Case{14.0, "20M"},
                          Case{10.15, "30M"}, Case{1.8, "160M"}, Case{54.0, "6M"},
                          Case{13.9999, ""}, Case{144.2, ""}, Case{5.357, "60M"}}) {
        EXPECT_EQ(bandMetersFromMHz(c.mhz), c.band) << c.mhz;
    }
}

TEST(BandStacksTest, AddingKeepsOneOfEqualEntriesAndRefusesOtherBands) {
    BandStacks stacks(tickingClock());
    using Add = BandStacks::AddOutcome;
    // The first save into a band that has no stack yet creates that stack.
    EXPECT_EQ(stacks.saveStackFrequency("14.24", "USB", "20M"), Add::kAdded);  // new stack
    // "14.2400" and "14.24000999" both match the stored 14.24 in USB and leave the stack as it
    // was. 14.2401 is new, and so is the same frequency in DIGU.
    EXPECT_EQ(stacks.saveStackFrequency("14.2400", "USB", "20M"), Add::kUnchanged);
    EXPECT_EQ(stacks.saveStackFrequency("14.24000999", "USB", "20M"), Add::kUnchanged);
    EXPECT_EQ(stacks.saveStackFrequency("14.2401", "USB", "20M"), Add::kAdded);
    EXPECT_EQ(stacks.saveStackFrequency("14.2401", "DIGU", "20M"), Add::kAdded);
    // A frequency outside the named band is refused, whether it sits just past the edge or in
    // another band. Empty text adds nothing and creates no stack.
    EXPECT_EQ(stacks.saveStackFrequency("14.3501", "USB", "20M"), Add::kInvalidFrequency);
    EXPECT_EQ(stacks.saveStackFrequency("7.1", "LSB", "20M"), Add::kInvalidFrequency);
    EXPECT_EQ(stacks.saveStackFrequency("", "USB", "20M"), Add::kNothing);
    ASSERT_EQ(stacks.bandStackDictionary.size(), 1u);
    const auto& entries = stacks.bandStackDictionary["20M"].stackEntries;
    ASSERT_EQ(entries.size(), 3u);
    // The stored text is the first entry's frequency written with six decimals.
    EXPECT_EQ(entries[0]->megahertz, "14.240000");
    EXPECT_EQ(entries[0]->timeStamp->secondsSinceReferenceDate, 101);  // kept its first stamp
}

TEST(BandStacksTest, TheTwentyFirstEntryDropsTheOldest) {
    BandStacks stacks(tickingClock());
    BandStack& stack = stacks.bandStackDictionary["20M"];
    // The first twenty entries have stamps 50 to 69, except index 4 ("14.014"), which gets stamp
    // 1.
    for (int i = 0; i < 20; ++i) {
        // The fifth entry is the oldest, not the first.
        stack.stackEntries.push_back(
            entry(("14.0" + std::to_string(10 + i)).c_str(), "CW", i == 4 ? 1.0 : 50.0 + i));
    }
    // The twenty-first entry removes the one with the oldest stamp, wherever it sits in the stack.
    // The new entry goes at the back, written with six decimals.
    ASSERT_EQ(stacks.saveStackFrequency("14.2", "USB", "20M"), BandStacks::AddOutcome::kAdded);
    ASSERT_EQ(stack.stackEntries.size(), 20u);
    for (const StackEntry& e : stack.stackEntries) {
        EXPECT_NE(e->megahertz, "14.014");
    }
    EXPECT_EQ(stack.stackEntries.front()->megahertz, "14.010");
    EXPECT_EQ(stack.stackEntries.back()->megahertz, "14.200000");

    // Each addition removes one: a stack read with more than twenty keeps its size.
    stack.stackEntries.push_back(entry("14.3", "USB", 2));
    ASSERT_EQ(stacks.saveStackFrequency("14.21", "USB", "20M"), BandStacks::AddOutcome::kAdded);
    EXPECT_EQ(stack.stackEntries.size(), 21u);
}

TEST(BandStacksTest, SteppingWrapsRoundAndClampsTheIndex) {
    BandStacks stacks;
    BandStack& stack = stacks.bandStackDictionary["40M"];
    stack.stackEntries = {entry("7.0", "CW", 1), entry("7.1", "LSB", 2), entry("7.2", "LSB", 3)};
    std::string walked;
    // Starting with no index, the first step gives the first entry, and after the last entry the
    // stepping wraps back to the first.
    for (int i = 0; i < 4; ++i) {
        walked += stacks.getNextBandStackEntryforBand("40M")->megahertz + " ";
    }
    EXPECT_EQ(walked, "7.0 7.1 7.2 7.0 ");
    // An index of 7 on three entries gives the last entry and leaves the index at 0. An index of
    // -3 gives the first entry.
    stack.currentEntry = 7;
    EXPECT_EQ(stacks.getNextBandStackEntryforBand("40M")->megahertz, "7.2");
    EXPECT_EQ(stack.currentEntry, 0);
    stack.currentEntry = -3;
    EXPECT_EQ(stacks.getNextBandStackEntryforBand("40M")->megahertz, "7.0");
    EXPECT_EQ(stacks.getNextBandStackEntryforBand("20M"), nullptr);
    stacks.bandStackDictionary["30M"];
    EXPECT_EQ(stacks.getNextBandStackEntryforBand("30M"), nullptr);
}

TEST(BandStacksTest, EditedListsReplaceEntriesUnlessEmpty) {
    BandStacks stacks;
    stacks.bandStackDictionary["40M"].stackEntries = {entry("7.1", "LSB", 1)};
    // An empty list is ignored, and a non-empty one replaces the entries in the order given. A
    // band that has no stack does not get one.
    stacks.saveStackObjectArrayforBand("40M", {});
    EXPECT_EQ(stacks.loadStackObjectArray("40M")->size(), 1u);
    stacks.saveStackObjectArrayforBand("40M", {entry("7.2", "CW", 2), entry("7.0", "CW", 3)});
    EXPECT_EQ(stacks.loadStackObjectArray("40M")->front()->megahertz, "7.2");
    stacks.saveStackObjectArrayforBand("20M", {entry("14.2", "CW", 2)});
    EXPECT_EQ(stacks.loadStackObjectArray("20M"), nullptr);
}

// What a file holds reads back to the hertz in one form, whatever form an earlier version wrote
// ("14.24", "7.100"), what was added since ("14.074290") and what the slice's text had.
TEST(BandStacksTest, FileRoundTripCleansWhatItReadsToTheHertz) {
    BandStacks written(tickingClock());
    // 7.100 and 7.1 are one frequency, so only the first of them (stamp 10) should survive. 14.2
    // lies outside 40M, 7.074 has no mode and 7.2 has no stamp.
    written.bandStackDictionary["40M"].stackEntries = {
        entry("7.100", "LSB", 10), entry("14.2", "USB", 11), entry("7.1", "LSB", 12),
        entry("7.074", "", 13),
        std::make_shared<FrequencyAndMode>(FrequencyAndMode{"7.2", "CW", {}})};
    written.bandStackDictionary["20M"].stackEntries = {entry("14.24", "USB", 20)};
    // The stepping index is stored along with the entries and must come back as 1.
    written.bandStackDictionary["20M"].currentEntry = 1;
    // These saves go through saveStackFrequency, so they are cleaned on the way in. The 6M save
    // also creates the 6M stack.
    ASSERT_EQ(written.saveStackFrequency("14.07429", "DIGU", "20M"),
              BandStacks::AddOutcome::kAdded);
    ASSERT_EQ(written.saveStackFrequency("50.313450", "DIGU", "6M"),
              BandStacks::AddOutcome::kAdded);
    ASSERT_TRUE(written.saveStackDictionary(stackPath()));

    // A fresh BandStacks reads the file, so everything checked below is what the reading cleaned.
    BandStacks read;
    ASSERT_TRUE(read.readStackDictionary(stackPath()).read);
    const auto& forty = read.bandStackDictionary["40M"].stackEntries;
    ASSERT_EQ(forty.size(), 1u);  // 14.2 outside the band, a repeat, no mode, no time stamp
    EXPECT_EQ(forty[0]->megahertz, "7.100000");
    EXPECT_EQ(forty[0]->timeStamp->secondsSinceReferenceDate, 10);
    const BandStack& twenty = read.bandStackDictionary["20M"];
    ASSERT_EQ(twenty.stackEntries.size(), 2u);
    // "14.24" was written as given and comes back in six-decimal form.
    EXPECT_EQ(twenty.stackEntries[0]->megahertz, "14.240000");
    EXPECT_EQ(twenty.stackEntries[1]->megahertz, "14.074290");
    EXPECT_EQ(twenty.stackEntries[1]->mode, "DIGU");
    EXPECT_EQ(twenty.currentEntry, 1);
    EXPECT_EQ(read.bandStackDictionary["6M"].stackEntries.at(0)->megahertz, "50.313450");
}

// The archive's bytes with the real `sentinel` (big-endian, as binary property lists store a real
// that no float holds)
// replaced by `value`: the archiver writes no real that is not finite, a hand-edited file may.
std::string withReal(std::string data, double sentinel, double value) {
    // Copies the double's bytes and reverses them, which gives the big-endian form on a
    // little-endian host.
    const auto bigEndian = [](double v) {
        std::string bytes(sizeof v, '\0');
        std::memcpy(bytes.data(), &v, sizeof v);
        std::reverse(bytes.begin(), bytes.end());
        return bytes;
    };
    // The sentinel's eight bytes are overwritten in place with eight others, so no offset
    // elsewhere in the archive moves.
    const std::size_t at = data.find(bigEndian(sentinel));
    // A sentinel that cannot be found fails the test, and the data is returned unchanged.
    EXPECT_NE(at, std::string::npos) << sentinel;
    if (at != std::string::npos) {
        data.replace(at, sizeof value, bigEndian(value));
    }
    return data;
}

// Numbers that no stack field holds are refused with a log line, the rest of the stack read: a
// time stamp that is no time (the entry goes as one without a time stamp), an index that is none,
// a frequency beyond every band (the entry goes as one outside its band). What is saved reads
// back the same.
TEST(BandStacksTest, NumbersNoFieldHoldsAreRefusedAndNotWrittenBack) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto record = [](const char* mhz, double stamp) {
        return ArchiveObject{
            "FrequencyAndMode",
            {{"megahertz", mhz}, {"mode", "USB"}, {"timeStamp", ArchiveDate{stamp}}}};
    };
    // 20M holds 14.2 with a valid stamp, two entries whose stamps become NaN and -inf, and
    // "9E400", which is too large for a double and reads as infinity. Its index becomes inf. 40M
    // is empty and its index becomes NaN.
    const ArchiveDictionary root{
        {"20M", ArchiveObject{"BandStack",
                              {{"stackEntries",
                                ArchiveArray{record("14.2", 5), record("14.3", 1001.123456789),
                                             record("14.1", 1002.123456789), record("9E400", 6)}},
                               {"currentEntry", 1003.123456789}}}},
        {"40M",
         ArchiveObject{"BandStack",
                       {{"stackEntries", ArchiveArray{}}, {"currentEntry", 1004.123456789}}}}};
    std::string data = *archivedData(root);
    data = withReal(data, 1001.123456789, nan);
    data = withReal(data, 1002.123456789, -inf);
    data = withReal(data, 1003.123456789, inf);
    data = withReal(data, 1004.123456789, nan);
    ASSERT_TRUE(writeFileAtomically(stackPath("refused.plist_002"), data));

    test::LogCapture log;
    BandStacks read;
    ASSERT_TRUE(read.readStackDictionary(stackPath("refused.plist_002")).read);
    const BandStack& twenty = read.bandStackDictionary["20M"];
    // Only 14.2 is left. The two entries lose their stamps, and entries without a stamp are
    // dropped, as in the round-trip test. The infinite frequency lies outside the band.
    ASSERT_EQ(twenty.stackEntries.size(), 1u);
    EXPECT_EQ(twenty.stackEntries[0]->megahertz, "14.200000");
    EXPECT_EQ(twenty.currentEntry, std::nullopt);
    EXPECT_EQ(read.bandStackDictionary["40M"].currentEntry, std::nullopt);
    EXPECT_TRUE(log.contains("readStackDictionary: Band:20M currentEntry not accepted:[inf]"));
    EXPECT_TRUE(log.contains("readStackDictionary: Band:40M currentEntry not accepted:[nan]"));
    EXPECT_TRUE(log.contains("removeDuplicates:[14.300000 USB] bad time stamp"));
    EXPECT_TRUE(log.contains("removeDuplicates:[14.100000 USB] bad time stamp"));
    EXPECT_TRUE(log.contains("Invalid Frequency:inf"));

    // Saving what was read and reading it again gives the same root, so none of the refused values
    // is written back.
    ASSERT_TRUE(read.saveStackDictionary(stackPath("refused.plist_002")));
    BandStacks again;
    ASSERT_TRUE(again.readStackDictionary(stackPath("refused.plist_002")).read);
    EXPECT_EQ(again.archiveRoot(), read.archiveRoot());
}

// This test needs the external plistutil tool and fails rather than skips when it is missing. The
// strings checked show the keyed-archive keys, both class names and the defaults' values.
TEST(BandStacksTest, PlistutilReadsTheFileAsAKeyedArchiveOfTheStackClasses) {
    BandStacks stacks;
    stacks.createBandStackDictionaryWithDefaults();
    ASSERT_TRUE(stacks.saveStackDictionary(stackPath("shown.plist_002")));
    const auto shown = runProcess(
        "plistutil", {"-i", stackPath("shown.plist_002").string(), "-f", "xml"}, Seconds(10));
    ASSERT_TRUE(shown.started) << "plistutil (libplist-utils) is not installed";
    ASSERT_EQ(shown.exitCode, 0) << shown.output;
    for (const char* part :
         {"<key>$archiver</key>", "<key>$top</key>", "<string>BandStack</string>",
          "<string>FrequencyAndMode</string>", "<key>stackEntries</key>", "<key>megahertz</key>",
          "<key>mode</key>", "<key>timeStamp</key>", "<string>160M</string>",
          "<string>50.125000</string>", "<string>CW</string>"}) {
        EXPECT_NE(shown.output.find(part), std::string::npos) << part;
    }
}

// The read reports a missing file as not read. The defaults leave the 20M stack already there as
// it was, unnormalized, and fill in the rest, making eleven bands.
TEST(BandStacksTest, MissingFileGivesTheElevenDefaults) {
    BandStacks stacks;
    EXPECT_FALSE(stacks.readStackDictionary(stackPath("missing.plist_002")).read);
    stacks.bandStackDictionary["20M"].stackEntries = {entry("14.074", "DIGU", 1)};
    stacks.createBandStackDictionaryWithDefaults();
    ASSERT_EQ(stacks.bandStackDictionary.size(), 11u);
    EXPECT_EQ(stacks.bandStackDictionary["20M"].stackEntries[0]->megahertz, "14.074");
    EXPECT_EQ(stacks.bandStackDictionary["30M"].stackEntries[0]->mode, "CW");
    EXPECT_EQ(stacks.bandStackDictionary["6M"].stackEntries[0]->megahertz, "50.125000");
}

TEST(BandStacksTest, AnUndecodableFileIsSetAsideBeforeTheDefaultsReplaceIt) {
    const auto path = stackPath("broken.plist_002");
    // Both bytes fail to decode: plain text, and a binary plist header with nothing valid after
    // it.
    for (const char* bytes : {"not an archive", "bplist00 truncated"}) {
        SCOPED_TRACE(bytes);
        ASSERT_TRUE(writeFileAtomically(path, bytes));
        BandStacks stacks;
        const BandStacks::ReadResult result = stacks.readStackDictionary(path);
        EXPECT_FALSE(result.read);
        ASSERT_TRUE(result.setAside);
        // The set-aside copy holds exactly the bytes that were there, and the original path is
        // gone, so the defaults can be saved in its place.
        EXPECT_EQ(*readWholeFile(*result.setAside), bytes);
        EXPECT_FALSE(std::filesystem::exists(path));
        stacks.createBandStackDictionaryWithDefaults();
        ASSERT_TRUE(stacks.saveStackDictionary(path));
        // Once the defaults are saved, a new read finds a good file and sets nothing aside.
        EXPECT_EQ(BandStacks().readStackDictionary(path).setAside, std::nullopt);
        // Removing the set-aside copy keeps the next loop pass from meeting it.
        std::filesystem::remove(*result.setAside);
    }
}

// A FIFO would hold the start for ever, and a file larger than any archive is refused without
// being read: both are set aside like an undecodable file.
TEST(BandStacksTest, AFifoOrAHugeFileIsSetAsideUnread) {
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "fifo" : "huge");
        const auto path = stackPath("unread.plist_002");
        if (fifo) {
            // Reading a FIFO would block until a writer opened it, so the read must set it aside
            // without opening it for reading.
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else {
            ASSERT_TRUE(writeFileAtomically(path, "bplist00"));
            // A valid header followed by 1 GiB is larger than any archive, so it is refused on its
            // size alone.
            std::filesystem::resize_file(path, std::size_t{1} << 30);
        }
        BandStacks stacks;
        const BandStacks::ReadResult result = stacks.readStackDictionary(path);
        EXPECT_FALSE(result.read);
        ASSERT_TRUE(result.setAside);
        EXPECT_FALSE(std::filesystem::exists(path));
        // The path itself is already gone, so only the set-aside copy needs removing before the
        // next pass reuses the path.
        std::filesystem::remove(*result.setAside);
    }
}

}  // namespace
}  // namespace vm
