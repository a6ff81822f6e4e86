// The arithmetic of pointer tuning and the checks between a spot and the slice commands and the
// lookup script.
#include "display/views/PointerTuning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vm::pointer_tuning {
namespace {

// Each case's text has six decimals. Plain USB rounds to 100 Hz, Shift to 10 Hz and Control to 10
// kHz, and Shift wins when both are held. CW and RTTY show other grids: CW takes 10 Hz with no
// modifier, and RTTY with Control takes 1 kHz.
TEST(PointerTuning, ThePointerFrequencyIsRoundedToTheGridOfTheModifiersAndMode) {
    struct Case {
        const char* name;
        bool shift;
        bool control;
        const char* mode;
        double mhz;
        const char* text;
    };
    for (const Case& c : {
             Case{"usb_100_hz", false, false, "USB", 14.07456, "14.074600"},
             Case{"usb_shift_10_hz", true, false, "USB", 14.07456, "14.074560"},
             Case{"usb_control_10_khz", false, true, "USB", 14.07456, "14.070000"},
             Case{"shift_wins_over_control", true, true, "USB", 14.07456, "14.074560"},
             Case{"cw_10_hz", false, false, "CW", 14.07456, "14.074560"},
             Case{"digu_shift_1_hz", true, false, "DIGU", 14.0745612, "14.074561"},
             Case{"rtty_control_1_khz", false, true, "RTTY", 14.07456, "14.075000"},
             Case{"lsb_halves_away_from_zero", false, false, "LSB", 7.03125, "7.031300"},
         }) {
        SCOPED_TRACE(c.name);
        // Example: 14.07456 MHz is 14 074 560 Hz. On the 100 Hz grid it becomes 14 074 600. The
        // LSB case 7 031 250 Hz sits on a half and goes up to 7 031 300.
        EXPECT_EQ(roundedFrequencyText(c.mhz, tuningFactor(c.shift, c.control, c.mode)), c.text);
    }
}

TEST(PointerTuning, PointerFrequencyAndSplitBarSteps) {
    // With 14.1 and 0.2, x 0 maps to 14.1 − 0.1 = 14.0 and x 1000 of 1000 maps to 14.2. A zero
    // width falls back to 14.0.
    EXPECT_DOUBLE_EQ(pointerMHz(14.1, 0.2, 0, 1000), 14.0);
    EXPECT_DOUBLE_EQ(pointerMHz(14.1, 0.2, 1000, 1000), 14.2);
    EXPECT_DOUBLE_EQ(pointerMHz(14.1, 0.2, 500, 0), 14.0) << "a view without a width";
    EXPECT_EQ(pixelsToMHz(10, 0, 0.2), 0);
    EXPECT_EQ(mhzToPixels(0.2, 1000, 0), 0);
    // 50 points down in five steps of a 500-point window: -10 percent in all.
    double sum = 0;
    // Each 10-point drag in a 500-point window gives −2 percent, so five steps sum to −10.
    // Dragging up 25 points gives +5.
    for (int i = 0; i < 5; ++i) {
        sum += splitDragPercent(10, 500);
    }
    EXPECT_DOUBLE_EQ(sum, -10);
    EXPECT_DOUBLE_EQ(splitDragPercent(-25, 500), 5);
    EXPECT_EQ(splitDragPercent(0, 500), 0);
    EXPECT_EQ(splitDragPercent(10, 0), 0) << "no window height, no division by zero";
}

// Qt's angle delta: y > 0 the wheel rolled up, x > 0 rolled to the left. Up and right tune up;
// deltas the desktop inverted (natural scrolling) are turned back.
TEST(PointerTuning, OneWheelStepPerAxisUpAndRightTuneUp) {
    // Only the sign of each axis counts: −360 is still one step. A negative x means right, so (−1,
    // 1) yields two up steps. Inversion flips both axes back.
    EXPECT_EQ(wheelSteps(0, 120, false, 100), (std::vector<double>{100})) << "wheel up";
    EXPECT_EQ(wheelSteps(0, -360, false, 10), (std::vector<double>{-10})) << "wheel down";
    EXPECT_EQ(wheelSteps(-1, 1, false, 100), (std::vector<double>{100, 100})) << "right and up";
    EXPECT_EQ(wheelSteps(240, 0, false, 10), (std::vector<double>{-10})) << "left";
    EXPECT_EQ(wheelSteps(0, -120, true, 100), (std::vector<double>{100})) << "inverted: up";
    EXPECT_EQ(wheelSteps(-120, 0, true, 100), (std::vector<double>{-100})) << "inverted: left";
    EXPECT_TRUE(wheelSteps(0, 0, false, 100).empty());
}

TEST(PointerTuning, ASpotModeReachesTheSliceOnlyWhenItIsOneOfItsModes) {
    const List modes = TextList{"LSB", "USB", "CW", "DIGU"};
    // Matching is exact. Case, added whitespace, line ends and an absent mode list all refuse the
    // mode.
    EXPECT_EQ(spotModeForSlice("CW", modes), "CW");
    for (const char* mode : {"FT8", "cw", "", "CW ", "USB mode=AM", "CW\n", "CW\r"}) {
        EXPECT_FALSE(spotModeForSlice(mode, modes)) << '"' << mode << '"';
    }
    EXPECT_FALSE(spotModeForSlice("CW", std::nullopt)) << "a slice that listed no modes";
    // Even a listed mode is refused when it could split the command.
    EXPECT_FALSE(spotModeForSlice("USB x", TextList{"USB x"}));
}

TEST(PointerTuning, SpotFrequencyTextHasAtMostSixSignificantDigits) {
    // Six significant digits turn 1296.1005 into 1296.10, and the trailing zero is dropped. Zero,
    // negative, NaN and infinite values give no text.
    EXPECT_EQ(spotFrequencyText(14.0745), "14.0745");
    EXPECT_EQ(spotFrequencyText(1296.1005), "1296.1");
    for (double bad : {0.0, -7.1, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(spotFrequencyText(bad)) << bad;
    }
}

TEST(PointerTuning, TheLookupScriptQuotesOnlyPlainCallSigns) {
    // A space in the call becomes a hyphen. A quote, backslash, newline, tab or non-ASCII byte
    // gives no script.
    EXPECT_EQ(lookupScript("DL1ABC/P"),
              "Tell application \"Tarvelo\"\nlookup \"DL1ABC/P\"\nend tell\n");
    EXPECT_EQ(lookupScript("VE3 W1AW"),
              "Tell application \"Tarvelo\"\nlookup \"VE3-W1AW\"\nend tell\n");
    for (const char* call : {"", "W1AW\" & (do shell script \"touch /tmp/x\") & \"", "W1AW\\",
                             "W1AW\nend tell", "K1\xC3\xA9T", "W1AW\t"}) {
        EXPECT_FALSE(lookupScript(call)) << call;
    }
}

}  // namespace
}  // namespace vm::pointer_tuning
