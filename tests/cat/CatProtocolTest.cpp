// The rigctld line protocol without a radio: lines cut from reads of any size and bounded,
// commands read in their short, long and extended forms, answers laid out byte for byte as
// Debian's rigctld (hamlib 4.5) lays them out, the mode table both ways with the filter edges of
// a passband, and the checks on numbers from outside.
#include "cat/CatAnswer.h"
#include "cat/CatLineReader.h"
#include "cat/CatModes.h"
#include "cat/CatRequest.h"
#include "cat/CatValues.h"
#include "radio/Xvtr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vm::cat {
namespace {

using Lines = std::vector<CatLine>;

// ok builds an accepted line; kRefused shows the other form, with empty text and the flag set that
// marks a refused line.
CatLine ok(std::string text) { return {std::move(text), false}; }
const CatLine kRefused{{}, true};

// Trace: "F 1407" has no line feed, so nothing comes out; the second read completes "F 14074000",
// gives "f" with its carriage return dropped, yields nothing for the two empty lines and holds
// "+\get_"; the third read completes that, and pending() of 0 shows nothing is left over.
TEST(CatLineReader, LinesComeWholeWhateverTheReadsCutThemInto) {
    CatLineReader reader;
    EXPECT_EQ(reader.read("F 1407"), Lines{});
    EXPECT_EQ(reader.read("4000\nf\r\n\n\n+\\get_"), (Lines{ok("F 14074000"), ok("f")}));
    EXPECT_EQ(reader.read("freq\n"), Lines{ok("+\\get_freq")});
    EXPECT_EQ(reader.pending(), 0u);
}

TEST(CatLineReader, AControlCharacterRefusesItsLineAndNoOther) {
    CatLineReader reader;
    // The length argument is needed because a string built from the C literal alone would stop at
    // the NUL.
    const std::string nul("F 14\0 74000\n", 12);
    // NUL, tab, escape and delete each refuse only their own line, and the "f" after them is still
    // read normally.
    EXPECT_EQ(reader.read(nul + "F\t1\nF \x1b[2J\n\x7f\nf\n"),
              (Lines{kRefused, kRefused, kRefused, kRefused, ok("f")}));
}

TEST(CatLineReader, ALineLongerThanTheBoundIsRefusedOnceAndItsRestDropped) {
    CatLineReader reader;
    const std::string exact(CatLineReader::kLongestLine, 'x');
    // A line of exactly kLongestLine characters is still accepted, so the bound includes that
    // length.
    EXPECT_EQ(reader.read(exact + "\n"), Lines{ok(exact)});
    // A megabyte without a line feed: one refusal as soon as the bound is passed, nothing kept.
    const std::string flood(1 << 20, 'F');
    EXPECT_EQ(reader.read(flood), Lines{kRefused});
    EXPECT_EQ(reader.pending(), 0u);
    // The reader is still inside the refused line, so this second megabyte and its line feed are
    // dropped without a second refusal, and only "f" comes out.
    EXPECT_EQ(reader.read(flood + "\nf\n"), Lines{ok("f")});
}

// fits says whether the argument count suits the verb; separator stays empty for plain commands,
// is '\n' after '+', and is the punctuation character itself after ';', '|' or ','.
struct RequestCase {
    const char* name;
    const char* line;
    CatVerb verb;
    std::vector<std::string> args;
    bool fits;
    std::optional<char> separator;
};
// Lets googletest print a failing case by its name instead of as raw bytes.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class CatRequests : public ::testing::TestWithParam<RequestCase> {};

TEST_P(CatRequests, ReadAsTheProtocolMeansThem) {
    const RequestCase& c = GetParam();
    const CatRequest request = readRequest(c.line);
    EXPECT_EQ(request.verb, c.verb);
    EXPECT_EQ(request.args, c.args);
    EXPECT_EQ(request.argumentsFit, c.fits);
    EXPECT_EQ(request.separator, c.separator);
}

// Runs of blanks collapse, a wrong argument count keeps the verb and the arguments but clears
// fits, and chained short letters, other letters, unknown long names and other punctuation all
// read as unknown with no arguments.
const RequestCase kRequests[] = {
    {"short", "F 14074000", CatVerb::setFreq, {"14074000"}, true, {}},
    {"long", "\\set_mode USB 2400", CatVerb::setMode, {"USB", "2400"}, true, {}},
    {"blanks", "  M  PKTUSB   3000 ", CatVerb::setMode, {"PKTUSB", "3000"}, true, {}},
    {"extended", "+f", CatVerb::getFreq, {}, true, '\n'},
    {"semicolon", ";\\get_split_vfo", CatVerb::getSplitVfo, {}, true, ';'},
    {"bar", "|l STRENGTH", CatVerb::getLevel, {"STRENGTH"}, true, '|'},
    {"comma", ",S 1 VFOB", CatVerb::setSplitVfo, {"1", "VFOB"}, true, ','},
    {"missing_argument", "F", CatVerb::setFreq, {}, false, {}},
    {"extra_argument", "F 14074000 VFOA", CatVerb::setFreq, {"14074000", "VFOA"}, false, {}},
    {"query_with_argument", "f VFOA", CatVerb::getFreq, {"VFOA"}, false, {}},
    {"capital_q", "Q", CatVerb::quit, {}, true, {}},
    {"chained_short_commands", "fmv", CatVerb::unknown, {}, true, {}},
    {"other_command", "J 100", CatVerb::unknown, {}, true, {}},
    {"long_quit", "\\quit", CatVerb::quit, {}, true, {}},
    {"extended_quit", "+q", CatVerb::quit, {}, true, '\n'},
    {"unknown_long", "\\set_clock 2026-01-01", CatVerb::unknown, {}, true, {}},
    {"other_punctuation", "#f", CatVerb::unknown, {}, true, {}},
};

// The name field becomes the test name, so each name must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, CatRequests, ::testing::ValuesIn(kRequests),
                         [](const auto& param) { return std::string(param.param.name); });

struct AnswerCase {
    const char* name;
    const char* line;
    CatResult result;
    // The exact bytes expected, including the final line feed.
    const char* answer;  // as rigctld -m 1 answers the same line
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class CatAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(CatAnswers, AreLaidOutAsRigctldLaysThemOut) {
    const AnswerCase& c = GetParam();
    EXPECT_EQ(formatAnswer(readRequest(c.line), c.result), c.answer);
}

// Plain queries give bare values one per line, and plain sets or failures give only RPRT; the
// extended form opens with the long name, a colon and the echoed arguments, puts the separator
// after each part, writes an empty key as a bare value, and always ends RPRT with '\n'. A value
// flagged true ends with '\n' even under ';', and the result's own flag adds RPRT to a plain
// answer, as plain_lock shows.
const AnswerCase kAnswers[] = {
    {"plain_query", "f", {kOk, {{"Frequency", "145000000"}}}, "145000000\n"},
    {"plain_two_values", "s", {kOk, {{"Split", "1"}, {"TX VFO", "VFOB"}}}, "1\nVFOB\n"},
    {"plain_set", "F 14074000", {}, "RPRT 0\n"},
    {"plain_failed_query", "t", {kNotAvailable}, "RPRT -11\n"},
    {"extended_query",
     "+f",
     {kOk, {{"Frequency", "14074000"}}},
     "get_freq:\nFrequency: 14074000\nRPRT 0\n"},
    {"semicolon_query",
     ";f",
     {kOk, {{"Frequency", "14074000"}}},
     "get_freq:;Frequency: 14074000;RPRT 0\n"},
    {"bar_query",
     "|m",
     {kOk, {{"Mode", "FM"}, {"Passband", "15000"}}},
     "get_mode:|Mode: FM|Passband: 15000|RPRT 0\n"},
    {"comma_set", ",M USB 2400", {}, "set_mode: USB 2400,RPRT 0\n"},
    {"extended_long_set", "+\\set_freq 7000000", {}, "set_freq: 7000000\nRPRT 0\n"},
    {"extended_failed_set", ";F abc", {kInvalidParameter}, "set_freq: abc;RPRT -1\n"},
    {"extended_failed_query", "+t", {kNotAvailable}, "get_ptt:\nRPRT -11\n"},
    {"extended_level", "+l STRENGTH", {kOk, {{"", "-30"}}}, "get_level: STRENGTH\n-30\nRPRT 0\n"},
    {"extended_split",
     "+s",
     {kOk, {{"Split", "1"}, {"TX VFO", "VFOB"}}},
     "get_split_vfo:\nSplit: 1\nTX VFO: VFOB\nRPRT 0\n"},
    {"extended_power",
     "+\\get_powerstat",
     {kOk, {{"Power Status", "1"}}},
     "get_powerstat:\nPower Status: 1\nRPRT 0\n"},
    {"semicolon_power",
     ";\\get_powerstat",
     {kOk, {{"Power Status", "1", true}}},
     "get_powerstat:;Power Status: 1\nRPRT 0\n"},
    {"plain_lock", "\\get_lock_mode", {kOk, {{"Locked", "0", true}}, true}, "0\nRPRT 0\n"},
    {"extended_unknown", "+J 100", {kNotImplemented}, "RPRT -4\n"},
};

INSTANTIATE_TEST_SUITE_P(Answers, CatAnswers, ::testing::ValuesIn(kAnswers),
                         [](const auto& param) { return std::string(param.param.name); });

// radioModeFor picks, for each protocol word, the first of its candidate radio modes found in the
// offered list, so FM becomes NFM when only NFM is offered.
TEST(CatModes, EveryWordTakesTheFirstOfItsModesThatTheSliceOffers) {
    const std::optional<std::vector<std::string>> all = std::vector<std::string>{
        "LSB", "USB", "CW", "CWL", "AM", "SAM", "FM", "NFM", "DIGU", "DIGL", "RTTY"};
    const std::pair<const char*, const char*> words[] = {
        {"USB", "USB"},     {"LSB", "LSB"},   {"CW", "CW"},      {"CWR", "CWL"},
        {"AM", "AM"},       {"SAM", "SAM"},   {"FM", "FM"},      {"PKTUSB", "DIGU"},
        {"PKTLSB", "DIGL"}, {"RTTY", "RTTY"}, {"RTTYR", "RTTY"},
    };
    for (const auto& [word, mode] : words) {
        EXPECT_EQ(radioModeFor(word, all), std::optional<std::string>(mode)) << word;
    }
    const std::optional<std::vector<std::string>> narrowOnly = std::vector<std::string>{"NFM"};
    EXPECT_EQ(radioModeFor("FM", narrowOnly), std::optional<std::string>("NFM"));
    EXPECT_EQ(radioModeFor("CWR", narrowOnly), std::nullopt) << "not offered";
    EXPECT_EQ(radioModeFor("XYZ", all), std::nullopt);
    EXPECT_EQ(radioModeFor("usb", all), std::nullopt) << "letter case counts";
    // A missing list refuses every word, unlike a list that lacks the mode.
    EXPECT_EQ(radioModeFor("USB", std::nullopt), std::nullopt) << "no mode list yet";
}

// Several radio modes can map to one word (NFM and DFM both read as FM), and a mode with no word,
// or an empty one, gives the empty string.
TEST(CatModes, TheRadiosModesReadBackAsTheProtocolsWords) {
    const std::pair<const char*, const char*> modes[] = {
        {"USB", "USB"}, {"CWL", "CWR"}, {"DIGU", "PKTUSB"}, {"DIGL", "PKTLSB"}, {"RTTY", "RTTY"},
        {"NFM", "FM"},  {"DFM", "FM"},  {"FDV", ""},        {"", ""},
    };
    for (const auto& [mode, word] : modes) {
        EXPECT_EQ(wordForRadioMode(mode), word) << mode;
    }
}

// Edges are hertz from the carrier, and in every case here they lie exactly width apart: USB
// starts 100 above it, LSB mirrors that, CW centres on it when narrow (400 gives ±200) but 3000
// gives -600..2400, DIGU 600 sits at 1200..1800, and DIGL 3000 at -3710..-710.
TEST(CatModes, APassbandSitsWhereTheRadiosFilterPresetsPutIt) {
    using Edges = std::pair<std::int64_t, std::int64_t>;
    const std::tuple<const char*, std::int64_t, Edges> cases[] = {
        {"USB", 2900, {100, 3000}},  {"LSB", 2700, {-2800, -100}},  {"CW", 400, {-200, 200}},
        {"CW", 3000, {-600, 2400}},  {"CWL", 3000, {-2400, 600}},   {"DIGU", 600, {1200, 1800}},
        {"DIGU", 3000, {0, 3000}},   {"DIGL", 3000, {-3710, -710}}, {"DIGL", 5000, {-5000, 0}},
        {"AM", 6000, {-3000, 3000}}, {"RTTY", 250, {-210, 40}},     {"NFM", 12000, {-6000, 6000}},
    };
    for (const auto& [mode, width, edges] : cases) {
        EXPECT_EQ(passbandEdges(mode, width), edges) << mode << " " << width;
    }
}

// Digits with an optional fraction are rounded to whole hertz, half rounding up (7000000.5 gives
// 7000001); zero, or anything rounding to it such as 0.4, is refused, as are signs, exponents,
// hex, blanks, "inf" and twenty-digit values beyond int64.
TEST(CatValues, OnlyPlainDecimalNumbersAreTakenAsHertz) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"14074000", 14074000},
        {"14074000.000000", 14074000},
        {"7000000.5", 7000001},
        {"1e300", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"0x10", std::nullopt},
        {"0", std::nullopt},
        {"0.4", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"14 074", std::nullopt},
        {"inf", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"123456789012345678901", std::nullopt},
    };
    for (const auto& [text, hertz] : cases) {
        EXPECT_EQ(plainHertz(text), hertz) << "[" << text << "]";
    }
    // Whole numbers take digits only and accept zero, but a ten-digit value is refused even though
    // it fits in int64.
    EXPECT_EQ(plainWholeNumber("3000"), 3000);
    EXPECT_EQ(plainWholeNumber("0"), 0);
    for (const char* refused : {"3000.0", "-1", "1e3", "1234567890", ""}) {
        EXPECT_EQ(plainWholeNumber(refused), std::nullopt) << refused;
    }
    // Levels take plain decimals from 0 to 1 inclusive; signs, exponents, hex and nan are refused.
    EXPECT_EQ(plainLevel("0.25"), 0.25);
    EXPECT_EQ(plainLevel("1"), 1.0);
    EXPECT_EQ(plainLevel("0"), 0.0);
    for (const char* refused : {"1.5", "-0.1", "nan", "0x1", "5e-1"}) {
        EXPECT_EQ(plainLevel(refused), std::nullopt) << refused;
    }
}

TEST(CatValues, TheRadioTunesItsOwnRangeAndWhatAValidTransverterReachesThroughIt) {
    // The radio's own range is 0.03 to 54 MHz, both ends included.
    EXPECT_TRUE(radioTunes(0.03, {}));
    EXPECT_TRUE(radioTunes(54.0, {}));
    EXPECT_FALSE(radioTunes(0.029, {}));
    EXPECT_FALSE(radioTunes(54.001, {}));
    EXPECT_FALSE(radioTunes(144.2, {}));

    auto twoMetres = std::make_shared<Xvtr>();
    twoMetres->rf_freq = 144.0;
    twoMetres->if_freq = 28.0;
    twoMetres->is_valid = 1;
    // With RF 144 and IF 28, 144.2 MHz needs an IF of 28.2, inside the radio's range; 170.1 would
    // need 54.1, just past the top.
    EXPECT_TRUE(radioTunes(144.2, {twoMetres}));
    EXPECT_TRUE(radioTunes(170.0, {twoMetres})) << "an intermediate frequency of 54 MHz";
    EXPECT_FALSE(radioTunes(170.1, {twoMetres}));
    EXPECT_FALSE(radioTunes(143.9, {twoMetres})) << "below the transverter";
    twoMetres->is_valid = 0;
    // A transverter whose is_valid is 0 extends nothing.
    EXPECT_FALSE(radioTunes(144.2, {twoMetres}));
}

}  // namespace
}  // namespace vm::cat
