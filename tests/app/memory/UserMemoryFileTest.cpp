// The user memories file: what the application writes reads back field for field, the header
// guards the file, Windows line ends load, and stored texts cannot shift the columns.
#include "app/memory/UserMemoryFile.h"
#include "app/memory/UserMemorySlice.h"

#include "platform/core/AtomicFile.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace vm {
namespace {

using Outcome = UserMemoriesRead::Outcome;

// Joins the file name to the directory named by HOME, so the tests need HOME set; std::getenv
// gives null when it is not.
std::filesystem::path memoriesPath() {
    return std::filesystem::path(std::getenv("HOME")) / kUserMemoriesFileName;
}

// A memory with every column filled. Its frequency "146.94", offset "0.6" and tone "67" are
// written in short form on purpose, so the round trip shows each one come back in its column's
// single form.
MemorySlot repeaterMemory() {
    MemorySlot m;
    m.owner = "N0CALL";
    m.group = "Repeaters";
    m.freq = "146.94";
    m.name = "Hilltop";
    m.mode = "FM";
    m.step = "5000";
    m.offset_direction = "DOWN";
    m.repeater_offset = "0.6";
    m.tone_mode = "CTCSS_TX";
    m.tone_value = "67";
    m.rf_power = "50";
    m.rx_filter_low = "-8000";
    m.rx_filter_high = "8000";
    m.highlight = "0";
    m.highlight_color = "0";
    m.squelch = "1";
    m.squelch_level = "20";
    m.rtty_mark = "2125";
    m.rtty_shift = "170";
    m.digl_offset = "2210";
    m.digu_offset = "1500";
    return m;
}

// Starts from the repeater memory and changes only what differs. The group is empty, and the tone
// "67.0" is already in its read form, so only freq and repeater_offset change on the way back.
MemorySlot ssbMemory() {
    MemorySlot m = repeaterMemory();
    m.group = "";
    m.freq = "14.225";
    m.name = "20M";
    m.mode = "USB";
    m.offset_direction = "SIMPLEX";
    m.repeater_offset = "0.000";
    m.tone_mode = "NONE";
    m.tone_value = "67.0";
    m.squelch = "0";
    return m;
}

TEST(UserMemoryFileTest, WrittenMemoriesReadBackFieldForField) {
    const MemoryList list{std::make_shared<MemorySlot>(repeaterMemory()),
                          std::make_shared<MemorySlot>(ssbMemory())};
    ASSERT_TRUE(writeUserMemories(memoriesPath(), list));

    const std::string text = *readWholeFile(memoriesPath());
    const std::string header = text.substr(0, text.find('\n') + 1);
    // The header line is pinned exactly, newline included, at 238 bytes. Any change to the column
    // names or their spacing shows up here.
    EXPECT_EQ(header.size(), 238u);
    // rfind with position 0 is a starts-with test: the tag column has an empty name, so the header
    // opens with a comma.
    EXPECT_EQ(header.rfind(", OWNER, GROUP, FREQ,", 0), 0u);
    // The spacing between names is not uniform: from RX_FILTER_HIGH on there is no space after the
    // commas. This check pins that part.
    EXPECT_NE(header.find("RX_FILTER_HIGH,HIGHLIGHT,"), std::string::npos);
    // Cuts out the second line, from the end of the header through its own newline. The tag is
    // MEMORY, and freq and offset are padded to six decimals: 146.94 gives 146.940000 and 0.6
    // gives 0.600000. The tone gains one decimal: 67 gives 67.0.
    EXPECT_EQ(text.substr(header.size(), text.find('\n', header.size()) + 1 - header.size()),
              "MEMORY,N0CALL,Repeaters,146.940000,Hilltop,FM,5000,DOWN,0.600000,CTCSS_TX,67.0,50,"
              "-8000,8000,0,0,1,20,2125,170,2210,1500\n");

    const UserMemoriesRead read = readUserMemories(memoriesPath());
    ASSERT_EQ(read.outcome, Outcome::kRead);
    ASSERT_EQ(read.memories.size(), 2u);
    // What was read equals what was set, except for the columns the writer put into their fixed
    // form.
    MemorySlot expected = repeaterMemory();
    expected.freq = "146.940000";
    expected.repeater_offset = "0.600000";
    expected.tone_value = "67.0";
    EXPECT_EQ(*read.memories[0], expected);
    expected = ssbMemory();
    expected.freq = "14.225000";
    expected.repeater_offset = "0.000000";
    EXPECT_EQ(*read.memories[1], expected);
}

// Frequencies keep their hertz and the tone its text, in one form per column: a file of an
// earlier version (five decimals, a tone with a leading zero) reads as the same memories in
// today's form, and what is read is written back unchanged.
TEST(UserMemoryFileTest, FrequenciesReadBackToTheHertzAndTheToneAsWritten) {
    struct Case {
        const char* freq;
        const char* offset;
        const char* tone;
        const char* readFreq;
        const char* readOffset;
        const char* readTone;
    };
    // Each case is written text followed by the text read back. For example, "50.31345" reads as
    // "50.313450", tone "100" as "100.0", tone "067.0" drops its leading zero to "67.0", and
    // offset "0.0125" reads as "0.012500".
    for (const Case& c : {Case{"14.074290", "0.000000", "67.0", "14.074290", "0.000000", "67.0"},
                          Case{"50.31345", "0.6", "100", "50.313450", "0.600000", "100.0"},
                          Case{"14.22500", "0.600", "067.0", "14.225000", "0.600000", "67.0"},
                          Case{"146.94", "0.0125", "088.5", "146.940000", "0.012500", "88.5"}}) {
        SCOPED_TRACE(c.freq);
        // Group and name are left empty. That is why the check below looks for ",," just before
        // the frequency and just after it.
        const std::string file = std::string(kUserMemoriesHeader) + "\nMEMORY,N0CALL,," + c.freq +
                                 ",,FM,100,UP," + c.offset + ",CTCSS_TX," + c.tone +
                                 ",50,-8000,8000,0,0,0,0,2125,170,2210,1500\n";
        const UserMemoriesRead read = userMemoriesFromText(file);
        ASSERT_EQ(read.memories.size(), 1u);
        const MemorySlot& memory = *read.memories[0];
        EXPECT_EQ(memory.freq, c.readFreq);
        EXPECT_EQ(memory.repeater_offset, c.readOffset);
        EXPECT_EQ(memory.tone_value, c.readTone);
        // Writing what was read and reading it again gives the same memory. The saved line carries
        // the read forms, not the original text.
        const std::string saved = userMemoriesText(read.memories);
        EXPECT_EQ(*userMemoriesFromText(saved).memories[0], memory);
        EXPECT_NE(saved.find(std::string(",,") + c.readFreq + ",,FM,100,UP," + c.readOffset +
                             ",CTCSS_TX," + c.readTone + ","),
                  std::string::npos)
            << saved;
    }
}

// A number column holding no number within its range (no number at all, an infinity, a figure
// beyond the column's range) is refused when read, with a log line, and written back as it
// stands: the file read, saved and read again is the same, whatever such a column holds. A value
// never set is written as 0.
TEST(UserMemoryFileTest, NumbersRefusedAreLoggedAndKeptAsWritten) {
    struct Case {
        const char* text;
        bool refused;
        const char* saved;  // the FREQ column saved
    };
    // Refused: "9E400" overflows a double, "nan" and the infinities are not numbers, and "1e300",
    // "-14.1" and "1000001" lie outside the range. "abc" is not a number. Accepted: "1e-3" becomes
    // "0.001000", and "" is saved as "0.000000".
    const Case cases[] = {
        {"9E400", true, "9E400"},    {"nan", true, "nan"},         {"-inf", true, "-inf"},
        {"inf", true, "inf"},        {"1e300", true, "1e300"},     {"-14.1", true, "-14.1"},
        {"abc", true, "abc"},        {"1000001", true, "1000001"}, {"14.2", false, "14.200000"},
        {"1e-3", false, "0.001000"}, {"0", false, "0.000000"},     {"", false, "0.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same text goes into the FREQ, offset and TONE_VALUE columns, so one case tests all
        // three parsers.
        const std::string file = std::string(kUserMemoriesHeader) + "\nMEMORY,N0CALL,," + c.text +
                                 ",20M,USB,100,SIMPLEX," + c.text + ",NONE," + c.text +
                                 ",50,100,2900,0,0,0,0,2125,170,2210,1500\n";
        test::LogCapture log;
        const UserMemoriesRead first = userMemoriesFromText(file);
        ASSERT_EQ(first.memories.size(), 1u);
        const std::string saved = userMemoriesText(first.memories);
        const UserMemoriesRead again = userMemoriesFromText(saved);
        ASSERT_EQ(again.memories.size(), 1u);
        // After one save, saving again changes nothing, for refused and accepted values alike.
        EXPECT_EQ(userMemoriesText(again.memories), saved);
        // freq is optional. A refused value keeps its raw text; an accepted one holds its
        // formatted form.
        EXPECT_EQ(*again.memories[0]->freq, c.refused ? c.text : std::string(c.saved));
        EXPECT_NE(saved.find(std::string(",,") + c.saved + ",20M,"), std::string::npos) << saved;
        if (c.refused) {
            EXPECT_EQ(*first.memories[0], *again.memories[0]);
            EXPECT_TRUE(
                log.contains(std::string("loadUserMemories:FREQ not accepted:[") + c.text + "]"));
            EXPECT_TRUE(log.contains(std::string("loadUserMemories:TONE_VALUE not accepted:[") +
                                     c.text + "]"));
            // A refused frequency stays in the memory as text, but as megahertz it counts as 0.
            EXPECT_EQ(memoryMegahertz(*first.memories[0]), 0.0);
        } else {
            EXPECT_FALSE(log.contains("not accepted"));
        }
    }
    // A value never set (a short line) is written as 0, in each column's format.
    MemorySlot sparse;
    // Only the owner is set. Unset number columns come out as 0.000000 for freq and offset and 0.0
    // for the tone. Every other column is empty.
    sparse.owner = "N0CALL";
    EXPECT_NE(userMemoriesText({std::make_shared<MemorySlot>(sparse)})
                  .find("\nMEMORY,N0CALL,,0.000000,,,,,0.000000,,0.0,,,,,,,,,,,\n"),
              std::string::npos);
}

TEST(UserMemoryFileTest, SeparatorsInStoredTextsDoNotShiftColumns) {
    MemorySlot m = ssbMemory();
    // Commas, carriage returns and line feeds each become one space. "Net, Sunday\r\nmorning"
    // becomes "Net  Sunday  morning", with two spaces at each join.
    m.name = "Net, Sunday\r\nmorning";
    m.group = "a,b";
    const UserMemoriesRead read =
        userMemoriesFromText(userMemoriesText({std::make_shared<MemorySlot>(m)}));
    ASSERT_EQ(read.memories.size(), 1u);
    EXPECT_EQ(read.memories[0]->name, "Net  Sunday  morning");
    EXPECT_EQ(read.memories[0]->group, "a b");
    // The mode and the last column, digu_offset, still land in place, so no extra column was
    // created.
    EXPECT_EQ(read.memories[0]->mode, "USB");
    EXPECT_EQ(read.memories[0]->digu_offset, "1500");
}

TEST(UserMemoryFileTest, ReadingLines) {
    const std::string header = std::string(kUserMemoriesHeader);
    // Only six columns. Every later field stays unset, which is why step reads as nullopt.
    const std::string line = "MEMORY,N0CALL,,7.10000,40M,LSB";
    struct Case {
        const char* name;
        std::string text;
        Outcome outcome;
        std::size_t count;
    };
    // A memory line before the header makes the whole file invalid and yields nothing. A header
    // repeated later is skipped. A line of only the tag is too short and is dropped. An empty file
    // is kUnreadable, not an empty read.
    const Case cases[] = {
        {"header then memories", header + "\n" + line + "\n" + line + "\n", Outcome::kRead, 2},
        {"windows line ends", header + "\r\n" + line + "\r\n" + line + "\r\n", Outcome::kRead, 2},
        {"memory before the header", line + "\n" + header + "\n" + line + "\n",
         Outcome::kInvalidHeader, 0},
        {"header again in the middle", header + "\n" + line + "\n" + header + "\n" + line + "\n",
         Outcome::kRead, 2},
        {"short and empty lines skipped", header + "\n\nMEMORY\n" + line + "\n", Outcome::kRead, 1},
        {"empty file", "", Outcome::kUnreadable, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UserMemoriesRead read = userMemoriesFromText(c.text);
        EXPECT_EQ(read.outcome, c.outcome);
        ASSERT_EQ(read.memories.size(), c.count);
        for (const auto& m : read.memories) {
            EXPECT_EQ(m->freq, "7.100000");
            EXPECT_EQ(m->mode, "LSB");
            EXPECT_EQ(m->step, std::nullopt);
        }
    }
}

TEST(UserMemoryFileTest, TagIsNotCheckedAndOneFieldSetsOnlyTheOwner) {
    // A line of two fields is enough: the first is taken as the tag without checking it, and the
    // second as the owner. Everything else stays unset, so the memory equals a default MemorySlot
    // with only the owner set.
    const UserMemoriesRead read =
        userMemoriesFromText(std::string(kUserMemoriesHeader) + "\nXYZ,K1ABC\n");
    ASSERT_EQ(read.memories.size(), 1u);
    MemorySlot expected;
    expected.owner = "K1ABC";
    EXPECT_EQ(*read.memories[0], expected);
}

TEST(UserMemoryFileTest, MissingFileLeavesTheListAndAFailedWriteSaysWhy) {
    // A path with no file reports kNoFile rather than an error.
    EXPECT_EQ(readUserMemories(memoriesPath().parent_path() / "none.csv").outcome,
              Outcome::kNoFile);
    // A folder where the file should be cannot be replaced: the write fails and it stays.
    const auto blocked = memoriesPath().parent_path() / "blocked.csv";
    // A directory with something inside sits at the target path. Replacing it fails, so the write
    // returns false, fills the Error, and leaves the directory in place.
    std::filesystem::create_directories(blocked / "inside");
    Error error;
    EXPECT_FALSE(writeUserMemories(blocked, {}, &error));
    EXPECT_FALSE(error.description.empty());
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
}

}  // namespace
}  // namespace vm
