// The slice's status parser: each key to its property and kind, the order of announcements, the
// immediate first line, and what happens to malformed pairs.
#include "objects/Slice.h"
#include "support/LogCapture.h"
#include "support/QueueBarrier.h"
#include "support/StatusTableWalk.h"

#include "ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace vm {
namespace {

using namespace std::chrono_literals;
using test::KeyRecorder;
using test::LogCapture;
using test::show;

// Each test gets a detached radio and slice number 1. Later-line parsing goes through parse(),
// which requires the whole text to be consumed and then drains the main queue so the announcements
// are in.
class SliceStatus : public ::testing::Test {
protected:
    void SetUp() override {
        radio = test::detachedRadio();
        slice = Slice::create(radio, 1);
    }
    // A later status line: stored and announced on the main queue.
    void parse(const std::string& pairs) {
        Scanner scan(pairs);
        // false marks a later line, which is stored and announced on the main queue rather than
        // held for the first-line delay.
        slice->statusParserImmediate(scan, false);
        EXPECT_TRUE(scan.isAtEnd());
        test::mainQueueBarrier();
    }

    std::shared_ptr<Radio> radio;
    std::shared_ptr<Slice> slice;
};

// values maps property names to their shown text, and announced lists the keys expected in
// announcement order.
struct StatusCase {
    const char* pairs;
    std::map<std::string, std::string> values;
    std::vector<std::string> announced;
};

// The factory gives the table walk fresh slices to check the rows on.
TEST(SliceStatusTable, EveryKeyReachesItsProperty) {
    const auto radio = test::detachedRadio();
    test::walkStatusTable<Slice>(Slice::statusTable(), [&] { return Slice::create(radio, 1); });
}

TEST_F(SliceStatus, KeysFeedTheirPropertiesAndAnnounceInLineOrder) {
    // Notes on the cases: the commas in step_list are shown as "|", and step=100 announces
    // nothing. The unknown "ghost" key is skipped while its neighbours are stored. audio_gain and
    // audio_level both write the audio level, each is announced, and the last one stays. A float
    // value that is no number, such as "x", stores 0. A key with an empty value, or a bare key
    // like "lock", stores the empty value of its kind (a bare "lock" stores false).
    const StatusCase cases[] = {
        {"RF_frequency=14.074000 mode=USB filter_lo=100 filter_hi=2900",
         {{"sliceFrequency", "14.074000"},
          {"sliceMode", "USB"},
          {"sliceFilterLo", "100"},
          {"sliceFilterHi", "2900"}},
         {"sliceFrequency", "sliceMode", "sliceFilterLo", "sliceFilterHi"}},
        {"step_list=10,50,100,250 step=100", {{"stepList", "10|50|100|250"}}, {"stepList"}},
        {"play=enabled", {{"slicePlaybackEnabled", "true"}}, {"slicePlaybackEnabled"}},
        {"play=1", {{"slicePlaybackEnabled", "true"}}, {"slicePlaybackEnabled"}},
        {"play=0", {{"slicePlaybackEnabled", "false"}}, {"slicePlaybackEnabled"}},
        {"play=disabled", {{"slicePlaybackEnabled", "false"}}, {"slicePlaybackEnabled"}},
        {"tx=1 nr=1 ghost=1",
         {{"sliceTxEnabled", "true"}, {"sliceNrEnabled", "1"}},
         {"sliceTxEnabled", "sliceNrEnabled"}},
        {"owner=abc client_handle=0x1234",
         {{"sliceOwner", "abc"}, {"clientHandle", "0x1234"}},
         {"sliceOwner", "clientHandle"}},
        {"audio_gain=40 audio_level=60",
         {{"sliceAudioLevel", "60"}},
         {"sliceAudioLevel", "sliceAudioLevel"}},
        {"rfgain=10 fm_tone_burst=1 diversity_child=2 diversity_index=1",
         {{"rfGain", "10"},
          {"fmToneBurstEnabled", "true"},
          {"sliceDiversityChild", "2"},
          {"sliceDiversityIndex", "1"}},
         {"rfGain", "fmToneBurstEnabled", "sliceDiversityChild", "sliceDiversityIndex"}},
        {"fm_tone_value=88.5 fm_repeater_offset_freq=0.600000 tx_offset_freq=x record_time=12.5",
         {{"fmToneFreq", "88.5"},
          {"fmRepeaterOffset", "0.6"},
          {"txOffsetFreq", "0"},
          {"sliceQRlength", "12.5"}},
         {"fmToneFreq", "fmRepeaterOffset", "txOffsetFreq", "sliceQRlength"}},
        {"in_use=1 wide=0 detached=1 nr2=1 index_letter=B sample_rate=24000",
         {{"sliceInUse", "true"},
          {"sliceWide", "false"},
          {"detached", "1"},
          {"sliceNr2Enabled", "1"},
          {"indexLetter", "B"},
          {"sliceSampleRate", "24000"}},
         {"sliceInUse", "sliceWide", "detached", "sliceNr2Enabled", "indexLetter",
          "sliceSampleRate"}},
        {"in_use=0", {{"sliceInUse", "false"}}, {"sliceInUse"}},
        // A value that runs to the next blank keeps a line feed; one that stops at line ends does
        // not.
        {"mode=USB\n", {{"sliceMode", "USB\n"}}, {"sliceMode"}},
        {"owner=abc\n", {{"sliceOwner", "abc"}}, {"sliceOwner"}},
        // Missing values store the empty value of their kind.
        {"mode= filter_lo= ant_list= lock",
         {{"sliceMode", ""}, {"sliceFilterLo", "0"}, {"antList", ""}, {"sliceLocked", "false"}},
         {"sliceMode", "sliceFilterLo", "antList", "sliceLocked"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pairs);
        // Each case gets a fresh radio and slice, so no value from an earlier case is left over.
        SetUp();
        KeyRecorder recorder(*slice);
        parse(c.pairs);
        for (const auto& [key, value] : c.values) {
            EXPECT_EQ(show(*slice, key), value) << key;
        }
        // Announcements must follow line order, including the repeated key in the audio case.
        EXPECT_EQ(recorder.keys(), c.announced);
        EXPECT_TRUE(recorder.allOnMain());
    }
}

// A key no row has, and a number no field holds, are logged and skipped.
TEST_F(SliceStatus, UnrecognizedKeysAndRefusedValuesAreLoggedAndSkipped) {
    struct Case {
        const char* pairs;
        std::vector<std::string> logged;
        std::vector<std::string> announced;
    };
    // An unknown key is logged with its text and value. An integer stops at its first non-digit,
    // and the rest up to "=" becomes the next key, so "10.5" stores 10 and logs ".5 mode". A float
    // too large for its field is refused and logged, and parsing goes on. "nan" and "inf" are
    // stored without a log line.
    const Case cases[] = {
        {"foo=bar lock=1",
         {"Slice:statusParser:Unrecognized token:[foo] stringVal:[bar]"},
         {"sliceLocked"}},
        {"=5", {"Slice:statusParser:Unrecognized token:[] stringVal:[5]"}, {}},
        // The rest of a number is read as the start of the next key.
        {"filter_lo=10.5 mode=USB",
         {"Slice:statusParser:Unrecognized token:[.5 mode] stringVal:[USB]"},
         {"sliceFilterLo"}},
        {"tx=1a lock=1",
         {"Slice:statusParser:Unrecognized token:[a lock] stringVal:[1]"},
         {"sliceTxEnabled"}},
        {"nothing", {"Slice:statusParser:Unrecognized token:[nothing] stringVal:[]"}, {}},
        // A number no field holds is refused; the rest of the line is read.
        {"RF_frequency=9E400 lock=1",
         {"statusParser:value not accepted:[RF_frequency=9E400]"},
         {"sliceLocked"}},
        {"tx_offset_freq=1e39 fm_repeater_offset_freq=-9e999 lock=1",
         {"statusParser:value not accepted:[tx_offset_freq=1e39]",
          "statusParser:value not accepted:[fm_repeater_offset_freq=-9e999]"},
         {"sliceLocked"}},
        {"RF_frequency=nan tx_offset_freq=inf", {}, {"sliceFrequency", "txOffsetFreq"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pairs);
        SetUp();
        KeyRecorder recorder(*slice);
        // The capture starts after SetUp, so only this case's parse lines are compared.
        LogCapture capture;
        parse(c.pairs);
        EXPECT_EQ(test::loggedLines(capture), c.logged);
        EXPECT_EQ(recorder.keys(), c.announced);
    }
    // These checks read the last case's slice. It never received filter_lo, so that stays unset,
    // and its "inf" was stored as 0.
    EXPECT_EQ(show(*slice, "sliceFilterLo"), "nil");
    EXPECT_EQ(show(*slice, "txOffsetFreq"), "0");  // "inf" is no number: read as 0, as before
}

TEST_F(SliceStatus, FirstLineIsReadableAtOnceAndAnnouncedLater) {
    KeyRecorder recorder(*slice);
    Scanner scan("RF_frequency=7.074000 mode=DIGU pan=0x40000000 client_handle=0x2DE0B1A5");
    // true marks the first line: the values are stored at once, and their announcements are held
    // back.
    slice->statusParserImmediate(scan, true);
    EXPECT_EQ(slice->sliceFrequency(), "7.074000");
    EXPECT_EQ(slice->panForSlice(), "0x40000000");
    EXPECT_EQ(slice->clientHandle(), "0x2DE0B1A5");
    // Nothing has been announced right after parsing.
    EXPECT_TRUE(recorder.keys().empty());
    // The held announcements then arrive on the main queue in line order.
    ASSERT_TRUE(test::waitFor([&] { return recorder.keys().size() == 4; }));
    EXPECT_EQ(recorder.keys(), (std::vector<std::string>{"sliceFrequency", "sliceMode",
                                                         "panForSlice", "clientHandle"}));
    EXPECT_TRUE(recorder.allOnMain());
}

// The first line's announcements come 1 ms late; a later line or the user may have stored a newer
// value by then, and the first line's value must not come back.
TEST_F(SliceStatus, FirstLineNeverOverwritesANewerValue) {
    KeyRecorder recorder(*slice);
    Scanner first("mode=USB filter_lo=100");
    // The first line's announcements are delayed 1 ms, and the later line and the setter below
    // both store newer values before they fall due.
    slice->statusParserImmediate(first, true);
    Scanner later("mode=LSB");
    slice->statusParserImmediate(later, false);
    slice->setSliceFilterLo(300);
    ASSERT_TRUE(test::waitFor(
        [&] { return recorder.count("sliceMode") == 2 && recorder.count("sliceFilterLo") == 2; }));
    // After the main queue drains, the newer values must still stand.
    test::mainQueueBarrier();
    EXPECT_EQ(slice->sliceMode(), "LSB");
    EXPECT_EQ(slice->sliceFilterLo(), 300);
}

// The self-status form consumes nothing, logs one line and stores nothing: the mode is still unset
// after the main queue drains.
TEST_F(SliceStatus, TheSelfStatusFormOnlyLogs) {
    LogCapture capture;
    Scanner scan("mode=USB");
    slice->statusParserSelfStatus(scan, true);
    EXPECT_EQ(scan.location(), 0u);
    EXPECT_EQ(capture.lines(),
              std::vector<std::string>{"Slice statusParser use updateWithNotifyImmediate"});
    test::mainQueueBarrier();
    EXPECT_FALSE(slice->sliceMode());
}

// Every property of a new slice is unset except the four filter switches, which start at 0. The
// fixed properties are skipped in the loop, and some of them are checked on their own below.
TEST_F(SliceStatus, ANewSliceHasOnlyItsFilterSwitchesOff) {
    const std::map<std::string, std::string> set{{"sliceNrEnabled", "0"},
                                                 {"sliceNr2Enabled", "0"},
                                                 {"sliceAnfEnabled", "0"},
                                                 {"sliceApfEnabled", "0"}};
    const std::vector<std::string> fixed{"debugLogLevel", "sliceRunQueue", "meters",
                                         "thisSliceNumber", "statusSliceTokens"};
    for (const std::string& key : slice->propertyNames()) {
        if (std::find(fixed.begin(), fixed.end(), key) != fixed.end()) {
            continue;
        }
        const auto found = set.find(key);
        EXPECT_EQ(show(*slice, key), found == set.end() ? "nil" : found->second) << key;
    }
    EXPECT_EQ(slice->thisSliceNumber(), 1);
    // The queue label ends with the slice number, so slice 1 gives "-1".
    EXPECT_EQ(slice->sliceRunQueue()->label(), "com.velmorasoftware.vmsdr.sliceQueue-1");
    // The slice's tokens point at the shared status table, not at a copy.
    EXPECT_EQ(slice->statusSliceTokens(), &Slice::statusTable().tokens());
}

}  // namespace
}  // namespace vm
