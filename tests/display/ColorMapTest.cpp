// The waterfall's colour gradient and colour map: gradient order and interpolation, the packed
// colours, thresholds from black level and gain (also at the ends of their ranges), the map's
// exact entries, and the palette the picture keeps its colours in.
#include "display/ColorGradient.h"
#include "display/WaterfallColorMap.h"
#include "display/WaterfallPalette.h"
#include "display/WaterfallRows.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vm {
namespace {

// Collects each point's tValue in the order the gradient keeps its points, so a test can compare
// that order with a sorted list.
std::vector<float> positions(const ColorGradient& gradient) {
    std::vector<float> out;
    for (const ColorPoint& point : gradient.colors()) {
        out.push_back(point.tValue);
    }
    return out;
}

// Each case adds a fourth point to a gradient with points at 0, 0.5 and 1. The expected list shows
// the point placed by its position: 1.5 goes past the end, and a tie at 0.5 keeps both points.
TEST(ColorGradient, PointsGoInAscendingOrder) {
    for (const auto& [added, expected] : std::vector<std::pair<float, std::vector<float>>>{
             {0.7f, {0.0f, 0.5f, 0.7f, 1.0f}},
             {0.2f, {0.0f, 0.2f, 0.5f, 1.0f}},
             {1.5f, {0.0f, 0.5f, 1.0f, 1.5f}},
             {0.5f, {0.0f, 0.5f, 0.5f, 1.0f}},
         }) {
        ColorGradient gradient;
        gradient.addColorPoint({0, 0, 0}, 0.0f);
        gradient.addColorPoint({0, 0, 1}, 0.5f);
        gradient.addColorPoint({1, 1, 1}, 1.0f);
        gradient.addColorPoint({1, 0, 0}, added);
        EXPECT_EQ(positions(gradient), expected) << "adding " << added;
    }
}

TEST(ColorGradient, DefaultGradientGivesItsColoursAtTheirPositions) {
    ColorGradient gradient;
    gradient.createDefaultGradient();
    struct Case {
        double value;
        std::uint32_t packed;
    };
    // Values outside 0 to 1 take the end colours: -1 gives black and 2 gives white. The other
    // cases sit on the default gradient's own points, so no blending between points is involved.
    for (const Case& c : std::vector<Case>{{-1.0, 0x000000},
                                           {0.0, 0x000000},
                                           {0.4, 0x0000FF},
                                           {0.5, 0x00FFFF},
                                           {0.55, 0xFFFF00},
                                           {0.65, 0xFF0000},
                                           {0.75, 0x800080},  // 127.5 rounds up
                                           {1.0, 0xFFFFFF},
                                           {2.0, 0xFFFFFF}}) {
        EXPECT_EQ(gradient.getPackedColorAtValue(c.value), c.packed) << "at " << c.value;
    }
    // 0.45 lies halfway between 0.4 (blue) and 0.5 (cyan). Green is interpolated from 0 to 1,
    // giving 0.5, while red and blue are the same at both ends and stay put.
    const GradientColor half = gradient.getColorColorForValue(0.45);
    EXPECT_EQ(half.red, 0.0);
    EXPECT_NEAR(half.green, 0.5, 1e-6);
    EXPECT_EQ(half.blue, 1.0);
    // The same colour as a record, its alpha left at 0.
    const RgbaColor drawn = gradient.getColorAtValue(0.45);
    EXPECT_EQ(drawn, (RgbaColor{half.red, half.green, half.blue, 0.0}));

    // Once its points are cleared, the gradient answers white for any value, both as a packed
    // colour and as a record.
    gradient.clearGradient();
    EXPECT_EQ(gradient.getPackedColorAtValue(0.3), 0xFFFFFFu) << "an empty gradient is white";
    EXPECT_EQ(gradient.getColorAtValue(0.3), (RgbaColor{1, 1, 1, 0}));
}

// One row of the thresholds test: the black level and gain that are set, and the low and high
// thresholds expected after calculateHighThreshold.
struct Thresholds {
    int black;
    int gain;
    int low;
    int high;
};

TEST(WaterfallColorMap, ThresholdsFromBlackLevelAndGain) {
    // The rows show the rules. The low threshold is the black level held to 0..65535, and the gain
    // is held to 0..100 (150 acts as 100, -20 as 0). The high threshold is at least the low one
    // plus 100, and never above 65535. At gain 50 the ramp spans an eighth of what lies above the
    // black level: (65535 − 13107) / 8 = 6553, so the high threshold is 19660.
    for (const Thresholds& c : std::vector<Thresholds>{
             {0, 0, 0, 65534},  // the cube root and cube come out just below 65535
             {0, 50, 0, 8191},  // 65535 / 8, truncated
             {13107, 50, 13107, 19660},
             {0, 100, 0, 100},  // the 100-value minimum
             {1000, 100, 1000, 1100},
             {65400, 100, 65400, 65500},
             {65500, 50, 65500, 65535},  // no wrap near the top: held at 65535
             {65535, 0, 65535, 65535},
             {70000, 0, 65535, 65535},
             {-5, 0, 0, 65534},
             {0, 150, 0, 100},
             {0, -20, 0, 65534},
         }) {
        WaterfallColorMap map;
        map.setBlackLevel(c.black);
        map.setColorGain(c.gain);
        map.calculateHighThreshold();
        EXPECT_EQ(map.lowThreshold(), c.low) << "black " << c.black << " gain " << c.gain;
        EXPECT_EQ(map.highThreshold(), c.high) << "black " << c.black << " gain " << c.gain;
    }
}

// Entries hold red, green, blue, 0 in memory: 0x00BBGGRR read on this little-endian machine.
constexpr std::uint32_t kBlack = 0x00000000;
constexpr std::uint32_t kBlue = 0x00FF0000;
constexpr std::uint32_t kCyan = 0x00FFFF00;
constexpr std::uint32_t kRed = 0x000000FF;
constexpr std::uint32_t kPurple = 0x00800080;
constexpr std::uint32_t kWhite = 0x00FFFFFF;

// One case each: the count setupColorGradient returns, and sample entries. Values below the black
// level take the low colour (blue), values from the high threshold up take white, and the default
// gradient is stretched between the two.
TEST(WaterfallColorMap, EveryValueHasAnEntryAndTheLastIsTheHighColour) {
    struct Case {
        int black;
        int gain;
        int highCount;
        std::vector<std::pair<int, std::uint32_t>> entries;
    };
    // With black 0 and gain 100 the ramp spans 0 to 100, so value 40 takes the gradient's colour
    // at 0.4 (blue), 65 its colour at 0.65 (red), and so on. The count 65436 is 65536 − 100: every
    // value from the high threshold up.
    for (const Case& c : std::vector<Case>{
             {0,
              100,
              65436,
              {{0, kBlack},
               {40, kBlue},
               {50, kCyan},
               {65, kRed},
               {75, kPurple},
               {100, kWhite},
               {65535, kWhite}}},
             {0, 50, 65536 - 8191, {{0, kBlack}, {8191, kWhite}, {65535, kWhite}}},
             {13107,
              50,
              65536 - 19660,
              {{0, kBlue}, {13106, kBlue}, {13107, kBlack}, {19660, kWhite}, {65535, kWhite}}},
             {0, 0, 2, {{0, kBlack}, {65534, kWhite}, {65535, kWhite}}},
             {65535, 0, 1, {{0, kBlue}, {65534, kBlue}, {65535, kWhite}}},
             {65500, 50, 1, {{65499, kBlue}, {65500, kBlack}, {65535, kWhite}}},
         }) {
        WaterfallColorMap map;
        map.setBlackLevel(c.black);
        map.setColorGain(c.gain);
        // The return value counts the values at or above the high threshold. For black 13107 and
        // gain 50 that is 65536 − 19660 = 45876, the same number the debug log prints.
        EXPECT_EQ(map.setupColorGradient(), c.highCount)
            << "black " << c.black << " gain " << c.gain;
        ASSERT_TRUE(map.exists());
        EXPECT_EQ(map.lowColor(), kBlue);
        EXPECT_EQ(map.highColor(), kWhite);
        for (const auto& [value, entry] : c.entries) {
            EXPECT_EQ(map.entries()[value], entry)
                << "value " << value << ", black " << c.black << " gain " << c.gain;
        }
    }
}

// The log stays empty until setDebug(true). After that, one build writes two lines: first the
// thresholds, then the build with its count.
TEST(WaterfallColorMap, DebugLogsTheThresholdsAndTheBuild) {
    test::LogCapture log;
    WaterfallColorMap map;
    map.setBlackLevel(13107);
    map.setColorGain(50);
    map.setupColorGradient();
    EXPECT_TRUE(log.lines().empty()) << "nothing without debug";
    map.setDebug(true);
    map.setupColorGradient();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "calculateHighThreshold:low:13107 high:19660",
                               "setupColorGradient:45876 lowThreshold:13107 highThreshold:19660"}));
}

// Percent to level scales 0..100 onto 0..65535, rounding halves up and holding values outside the
// range at the ends. The reverse direction rounds too: 327 is 0.499 % and gives 0, while 328 is
// 0.5005 % and gives 1.
TEST(WaterfallColorMap, BlackLevelPercentRoundsHalvesAwayFromZero) {
    EXPECT_EQ(blackLevelFromPercent(50), 32768);  // 32767.5
    EXPECT_EQ(blackLevelFromPercent(20), 13107);
    EXPECT_EQ(blackLevelFromPercent(100), 65535);
    EXPECT_EQ(blackLevelFromPercent(100.00000000000004), 65535) << "e^ln 100 is held at the top";
    EXPECT_EQ(blackLevelFromPercent(-3), 0);
    EXPECT_EQ(blackLevelPercent(32768), 50);
    EXPECT_EQ(blackLevelPercent(327), 0);  // 0.499
    EXPECT_EQ(blackLevelPercent(328), 1);  // 0.5005
    EXPECT_EQ(blackLevelPercent(65535), 100);
}

// Maps one after another, as the black level and gain move: every value's index in the palette
// gives the map's colour as an opaque pixel, indexes handed out for earlier maps keep their
// colours, and the palette holds no more than the default gradient's colours and the background.
TEST(WaterfallPalette, FollowsEachMapAndKeepsTheColoursOfEarlierOnes) {
    constexpr std::uint32_t kBluePixel = 0xff0000ff;
    // The background pixel given here is expected at index kFirst, which seeds handedOut.
    WaterfallPalette palette(kBluePixel);
    EXPECT_EQ(palette.mapIndexes(), nullptr) << "no map yet";
    // Every index seen so far, with its colour. Later maps must leave all of these unchanged.
    std::map<std::uint16_t, std::uint32_t> handedOut{{WaterfallPalette::kFirst, kBluePixel}};
    WaterfallColorMap map;
    for (const auto& [black, gain] : std::vector<std::pair<int, int>>{
             {0, 0}, {13107, 50}, {0, 100}, {40000, 20}, {65535, 0}, {2000, 60}, {0, 0}}) {
        map.setBlackLevel(black);
        map.setColorGain(gain);
        ASSERT_TRUE(map.setupColorGradient());
        palette.follow(map);
        const std::uint16_t* const indexes = palette.mapIndexes();
        ASSERT_NE(indexes, nullptr);
        // Each of the 65536 values must lead, through its index, to the map's entry as an opaque
        // pixel.
        for (int value = 0; value < WaterfallColorMap::kEntries; ++value) {
            ASSERT_EQ(palette.color(indexes[value]),
                      WaterfallRows::opaquePixel(map.entries()[value]))
                << "value " << value << ", black " << black << " gain " << gain;
        }
        for (const auto& [index, color] : handedOut) {
            ASSERT_EQ(palette.color(index), color) << "black " << black << " gain " << gain;
        }
        // Only every 97th value's index is recorded (676 per map), which keeps the check of
        // earlier indexes small.
        for (int value = 0; value < WaterfallColorMap::kEntries; value += 97) {
            handedOut.emplace(indexes[value], palette.color(indexes[value]));
        }
    }
    EXPECT_LE(palette.size(), 1532u);
    // The map's bytes red, green, blue become 0xffRRGGBB: black below the ramp, white above.
    EXPECT_EQ(palette.color(palette.mapIndexes()[0]), 0xff000000u);
    EXPECT_EQ(palette.color(palette.mapIndexes()[65535]), 0xffffffffu);
}

TEST(WaterfallPalette, AFullPaletteAnswersItsFirstColour) {
    WaterfallPalette palette(0xffffffff);
    // A white background takes the first slot. Each new colour 1..kCapacity−1 then receives the
    // next index, so its index equals its low bits.
    for (std::uint32_t color = 1; color < WaterfallPalette::kCapacity; ++color) {
        ASSERT_EQ(palette.indexOf(0xff000000u | color), color);
    }
    EXPECT_EQ(palette.size(), WaterfallPalette::kCapacity);
    // Once the palette is full, an unknown colour falls back to kFirst and does not grow the
    // palette, as the size check that follows confirms.
    EXPECT_EQ(palette.indexOf(0xfffffffe), WaterfallPalette::kFirst) << "no room for another";
    EXPECT_EQ(palette.indexOf(0xff000005), 5) << "known colours are still found";
    EXPECT_EQ(palette.size(), WaterfallPalette::kCapacity);
}

}  // namespace
}  // namespace vm
