// The radio-wide status readers on a session without a connection: lines are parsed on the
// session's queue, as the socket would deliver them, and the main queue is drained by the test.
#include "platform/core/TextValues.h"
#include "radio/Amplifier.h"
#include "radio/CommandText.h"
#include "radio/Radio.h"
#include "radio/RadioLines.h"
#include "radio/RadioStatus.h"
#include "radio/RadioStatusTables.h"
#include "support/LogCapture.h"
#include "support/StatusTableWalk.h"

#include "RadioTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vm {
namespace {

using test::LogCapture;
using test::waitFor;

// The tests drive a detached radio with no connection. parse() runs a line on the session's queue
// and returns, and apply() also drains the main queue so the posted stores have taken effect.
class RadioStatus : public ::testing::Test {
protected:
    // Parses the line on the session's queue and returns once it is read (not yet stored).
    void parse(const std::string& line) {
        // sync blocks until the parser has read the line on the session's queue. Stores it posted
        // to the main queue have not yet run.
        radio->radioRunQueue()->sync([&] { radio->lines().parseRadioStream(line); });
    }
    // Parses the line and lets the main queue run its stores.
    void apply(const std::string& line) {
        parse(line);
        // Without this barrier, getters would still show the values from before the line.
        test::mainQueueBarrier();
    }
    // Keeps only the captured log lines that contain "Unrecognized".
    std::vector<std::string> unrecognized(const LogCapture& capture) const {
        auto lines = test::loggedLines(capture);
        std::erase_if(lines, [](const std::string& l) {
            return l.find("Unrecognized") == std::string::npos;
        });
        return lines;
    }

    // Each test gets its own detached radio, built with no discovery record.
    std::shared_ptr<Radio> radio = Radio::createDetached(nullptr, {}, "velmoraSDR", 0);
};

// Each of the six status tables is walked, and the factory hands the walk a new detached radio on
// every call.
TEST(RadioStatusTables, EveryKeyReachesItsProperty) {
    const StatusTable<RadioState>* tables[] = {&radioStatusTable(),    &oscillatorStatusTable(),
                                               &transmitStatusTable(), &interlockStatusTable(),
                                               &atuStatusTable(),      &wanStatusTable()};
    for (const StatusTable<RadioState>* table : tables) {
        test::walkStatusTable<RadioState>(*table, []() -> std::shared_ptr<RadioState> {
            return Radio::createDetached(nullptr, {}, "velmoraSDR", 0);
        });
    }
}

TEST_F(RadioStatus, UnknownKeysAreLoggedByEachReaderAndTheRestOfTheLineIsRead) {
    struct Case {
        std::string line;
        std::string logged;
    };
    const Case cases[] = {
        {"S1|radio bogus=7 slices=3",
         "Radio:parseRadioToken:Unrecognized token:[bogus] scan:[1|radio bogus=7 slices=3]"},
        {"S1|transmit mic_level=33 bogus=x7 micLevel=1",
         "Radio:parseTransmitToken:Unrecognized token:[bogus] intVal:[33] stringVal:[x7]"},
        {"S1|interlock bogus=on tx_delay=3",
         "Radio:parseInterlockToken:Unrecognized token:[bogus] value:[on]"},
        {"S1|atu bogus=1 using_mem=1", "Radio:parseAtuToken:Unrecognized token:[bogus]"},
        {"S1|wan bogus=1 enabled=1", "Radio:parseWanToken:Unrecognized token:[bogus]"},
        {"S1|amplifier 0x11 bogus=1 ant=ANT2",
         "Radio:parseAmplifierStatusToken:Unrecognized token:[bogus]"},
    };
    for (const auto& c : cases) {
        // Each case gets a new capture, so front() is the first unrecognized line logged for that
        // case alone.
        LogCapture capture;
        apply(c.line);
        auto lines = unrecognized(capture);
        ASSERT_FALSE(lines.empty()) << c.line;
        EXPECT_EQ(lines.front(), c.logged);
    }
    // After the loop, the keys that followed each unknown key were still stored. For example,
    // "bogus=7 slices=3" leaves 3 available slices.
    EXPECT_EQ(radio->availableSlices(), 3);
    EXPECT_EQ(radio->txDelay(), 3);
    EXPECT_EQ(radio->atuUsingMemories(), 1);
    EXPECT_EQ(radio->wan_enabled(), 1);
    EXPECT_EQ(radio->amplifier()->antenna(), "ANT2");
}

// A non-numeric value stores 0 and is not logged as unrecognized. "slices=abc panadapters=3" gives
// 0 slices and 3 panadapters.
TEST_F(RadioStatus, ValuesThatAreNotNumbersStoreZeroAndKeepTheNextKeyIntact) {
    LogCapture capture;
    apply("S1|radio slices=abc panadapters=3");
    apply("S1|transmit rfpower=x50 mic_level=12");
    apply("S1|interlock timeout=soon tx_delay=7");
    EXPECT_EQ(radio->availableSlices(), 0);
    EXPECT_EQ(radio->availablePanadapters(), 3);
    EXPECT_EQ(radio->rfPowerLevel(), 0);
    EXPECT_EQ(radio->micLevel(), 12);
    EXPECT_EQ(radio->interlockTimeoutValue(), 0);
    EXPECT_EQ(radio->txDelay(), 7);
    EXPECT_TRUE(unrecognized(capture).empty());
}

// A frequency no number holds is refused with a log line, not stored; the rest of the line is read.
TEST_F(RadioStatus, AFrequencyBeyondEveryNumberIsRefused) {
    LogCapture capture;
    apply("S1|transmit freq=14.2 mic_level=12");
    apply("S1|transmit freq=9E400 mic_level=13");
    // The frequency from the first line is kept as its text; the refused 9E400 does not replace
    // it.
    EXPECT_EQ(radio->transmitFrequency(), "14.2");
    EXPECT_EQ(radio->micLevel(), 13);
    EXPECT_EQ(test::loggedLines(capture),
              std::vector<std::string>{"statusParser:value not accepted:[freq=9E400]"});
}

TEST_F(RadioStatus, StoredFormsOfTheValueKinds) {
    apply("S1|radio front_speaker_mute=2 headphone_mute=2 tnf_enabled=0 pll_done=1 cal_freq=15.5");
    EXPECT_EQ(radio->frontSpeakerMute(), 2);  // the integer itself
    // headphone_mute=2 is stored as 1, while front_speaker_mute keeps 2.
    EXPECT_EQ(radio->masterHeadsetMute(), 1);
    EXPECT_EQ(radio->tnfEnabled(), 0);
    apply("S1|transmit iambic=3 iambic_mode=0");
    EXPECT_EQ(radio->cwIambicEnabled(), 3);
    // iambic_mode maps 0 to "A" and 1 to "B".
    EXPECT_EQ(radio->cwIambicMode(), "A");
    apply("S1|transmit iambic_mode=1");
    EXPECT_EQ(radio->cwIambicMode(), "B");
    apply("S1|interlock state=READY tx_allowed=0");
    // READY is stored as 2. A state word outside the known set, such as WARMING_UP, leaves the
    // value unset.
    EXPECT_EQ(radio->interlockState(), 2);
    EXPECT_EQ(radio->txAllowed(), 0);
    apply("S1|interlock state=WARMING_UP");
    EXPECT_EQ(radio->interlockState(), Number());
    // WAN flags read the text: leading zeros and sign skipped, then 1 to 9, Y or T.
    const std::pair<const char*, int> wanFlags[] = {{"1", 1},   {"0", 0},    {"007", 1}, {"-00", 0},
                                                    {"Yes", 1}, {"true", 1}, {"no", 0},  {"", 0}};
    // The two keys read the same text differently. server_connected uses the flag rule, and
    // wan_enabled takes textIntValue. "007" gives flag 1 and integer 7, while "Yes" gives flag 1
    // and integer 0.
    for (const auto& [text, flag] : wanFlags) {
        apply(std::string("S1|wan server_connected=") + text + " enabled=" + text);
        EXPECT_EQ(radio->server_connected(), flag) << text;
        EXPECT_EQ(radio->wan_enabled(), textIntValue(text)) << text;
    }
    // Both spellings of the ATU memories key.
    apply("S1|atu memories_enabled=1");
    EXPECT_EQ(radio->atuMemoriesEnabled(), 1);
    // The second accepted spelling of the key repeats the word "atu".
    apply("S1|atu atu memories_enabled=0");
    EXPECT_EQ(radio->atuMemoriesEnabled(), 0);
    // Both spellings of the AM carrier key, and both VOX keys.
    apply("S1|transmit am_carrler_level=7 vox_enable=1");
    EXPECT_EQ(radio->amCarrierLevel(), 7);
    EXPECT_EQ(radio->voxEnabled(), 1);
    apply("S1|transmit am_carrier_level=8 vox=0");
    EXPECT_EQ(radio->amCarrierLevel(), 8);
    EXPECT_EQ(radio->voxEnabled(), 0);
}

// While tune=1, rfpower and tunepower reports are discarded. After tune=0, the same line (50, 20)
// is stored.
TEST_F(RadioStatus, PowerReportsAreDroppedWhileTuning) {
    apply("S1|transmit rfpower=80 tunepower=10");
    apply("S1|transmit tune=1");
    apply("S1|transmit rfpower=50 tunepower=20");
    EXPECT_EQ(radio->rfPowerLevel(), 80);
    EXPECT_EQ(radio->tunePowerLevel(), 10);
    apply("S1|transmit tune=0");
    apply("S1|transmit rfpower=50 tunepower=20");
    EXPECT_EQ(radio->rfPowerLevel(), 50);
    EXPECT_EQ(radio->tunePowerLevel(), 20);
}

// The word "oscillator" switches the rest of the line to the oscillator reader. Its keys are
// neither stored nor logged, while callsign=state before it is still read.
TEST_F(RadioStatus, OscillatorReportKeepsNothingAndSpotActionEndsTheLine) {
    LogCapture capture;
    apply(
        "S1|radio callsign=state oscillator state=gpsdo setting=auto locked=1 ext_present=0 "
        "gpsdo_present=1 "
        "tcxo_present=1");
    EXPECT_EQ(radio->radioCallsign(), "state");
    EXPECT_TRUE(unrecognized(capture).empty());
    // spot_action ends the line, so slices=2 is never read and the fresh radio's slice count stays
    // unset.
    apply("S1|radio spot_action=remove slices=2");
    EXPECT_EQ(radio->availableSlices(), Number());
}

// The ATU status word is set at once on the session's queue and its observers hear of it there.
TEST_F(RadioStatus, AtuStatusIsSetOnTheSessionsQueue) {
    std::vector<std::string> heard;
    radio->addObserver("atuStatus", [&](const Change& change) {
        EXPECT_TRUE(radio->radioRunQueue()->isCurrent());
        const auto value = std::any_cast<Number>(change.newValue);
        heard.push_back(value ? std::to_string(*value) : "-");
    });
    parse("S1|atu status=TUNE_SUCCESSFUL");
    EXPECT_EQ(radio->atuStatus(), 4);
    // An unknown status word clears the value, and observers hear the unset value, shown as "-".
    parse("S1|atu status=TUNE_WOBBLY");
    EXPECT_EQ(radio->atuStatus(), Number());
    EXPECT_EQ(heard, (std::vector<std::string>{"4", "-"}));
}

// The global current profile is stored on the session's queue at once. Both announcements and the
// transmit profile's store wait for the main queue.
TEST_F(RadioStatus, CurrentGlobalProfileIsInPlaceAtOnceOthersAfterTheMainQueue) {
    std::vector<std::string> heard;
    for (const char* key : {"currentGlobalProfile", "currentTxProfile"}) {
        radio->addObserver(key, [&, key](const Change& change) {
            EXPECT_TRUE(isMainThread());
            heard.push_back(std::string(key) + "=" +
                            std::any_cast<Text>(change.newValue).value_or("-"));
        });
    }
    // The value after current= keeps its inner space: "Contest Setup".
    parse("S1|profile global current=Contest Setup");
    parse("S1|profile tx current=Low Power");
    EXPECT_EQ(radio->currentGlobalProfile(), "Contest Setup");
    EXPECT_EQ(radio->currentTxProfile(), Text());
    // Nothing has been announced yet, because the main queue has not run.
    EXPECT_TRUE(heard.empty());
    ASSERT_TRUE(waitFor([&] { return heard.size() == 2; }));
    EXPECT_EQ(radio->currentTxProfile(), "Low Power");
    EXPECT_EQ(heard, (std::vector<std::string>{"currentGlobalProfile=Contest Setup",
                                               "currentTxProfile=Low Power"}));
}

// Lists are split on '^', and the expectations show an entry kept only when a '^' follows it.
// "Default^Contest^" gives two entries, and "A^B" gives only A. An empty list clears the property.
TEST_F(RadioStatus, ProfileListsAndIgnoredProfileLines) {
    LogCapture capture;
    apply("S1|profile global list=Default^Contest^");
    apply("S1|profile mic list=A^B");
    apply("S1|profile tx list=Only One^");
    EXPECT_EQ(radio->globalProfiles(), (TextList{"Default", "Contest"}));
    EXPECT_EQ(radio->micProfiles(), TextList{"A"});
    EXPECT_EQ(radio->txProfiles(), TextList{"Only One"});
    apply("S1|profile global list=");
    EXPECT_EQ(radio->globalProfiles(), TextList{});
    // The display list and the tx favourite are ignored without changing the transmit list or
    // logging anything.
    apply("S1|profile display list=X^");
    apply("S1|profile tx favourite=X");
    EXPECT_EQ(radio->txProfiles(), TextList{"Only One"});
    EXPECT_TRUE(test::loggedLines(capture).empty());
}

// The first amplifier line creates the record. Later lines update that same object in place, so
// pointer equality holds.
TEST_F(RadioStatus, AmplifierRecordIsMadeOnceAndUpdatedByLaterLines) {
    EXPECT_FALSE(radio->amplifier());
    parse("S1|amplifier 0x11");
    const auto record = radio->amplifier();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->handle(), "0x11");
    EXPECT_EQ(record->model(), "");
    parse("S1|amplifier 0x11 model=PGXL state=OPERATE");
    parse("S1|amplifier 0x22");  // a second amplifier overwrites the one record
    EXPECT_EQ(radio->amplifier(), record);
    EXPECT_EQ(record->handle(), "0x22");
    // The model set by the earlier line survives the handle change to 0x22.
    EXPECT_EQ(record->model(), "PGXL");
    EXPECT_EQ(record->state(), "OPERATE");
    // The radio-level amplifier state is announced through the main queue, so it is waited for.
    ASSERT_TRUE(waitFor([&] { return radio->amplifierState() == "OPERATE"; }));
}

// Each of \r and \n becomes a space, except that a \r\n pair becomes one space. NUL is dropped,
// and a double quote becomes a single quote. quotedCommandField wraps the result in double quotes,
// so even empty text gives "\"\"".
TEST(CommandText, LineBreaksNulAndQuotesNeverReachTheCommandLine) {
    struct Case {
        std::string text;
        std::string field;
        std::string quoted;
    };
    const Case cases[] = {
        {"CQ TEST", "CQ TEST", "\"CQ TEST\""},      {"a\r\nb", "a b", "\"a b\""},
        {"a\n\nb\r", "a  b ", "\"a  b \""},         {std::string("a\0b", 3), "ab", "\"ab\""},
        {"say \"hi\"", "say 'hi'", "\"say 'hi'\""}, {"", "", "\"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(commandField(c.text), c.field);
        EXPECT_EQ(quotedCommandField(c.text), c.quoted);
    }
}

// textIntValue skips leading spaces and a sign, then stops at the first non-digit; text with no
// leading digits gives 0. Values beyond int are clamped, so 99999999999 gives 2147483647.
TEST(TextValues, IntegersAndFlagsFromText) {
    const std::pair<const char*, int> integers[] = {{"42", 42},
                                                    {"-100", -100},
                                                    {" +7x", 7},
                                                    {"x7", 0},
                                                    {"", 0},
                                                    {"99999999999", 2147483647},
                                                    {"-99999999999", -2147483647 - 1}};
    for (const auto& [text, value] : integers) {
        EXPECT_EQ(textIntValue(text), value) << text;
    }
}

}  // namespace
}  // namespace vm
