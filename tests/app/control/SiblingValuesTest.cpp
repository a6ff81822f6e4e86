// The checks on what other programs hand us: frequencies, modes and notification values.
#include "app/control/SiblingValues.h"

#include <gtest/gtest.h>

#include <limits>

namespace vm {
namespace {

struct MegahertzCase {
    const char* name;
    const char* text;
    std::optional<double> expected;
};

// Google Test prints a parameter through this PrintTo, so a failing case is reported by its name,
// such as "Zero", rather than as raw struct bytes.
void PrintTo(const MegahertzCase& c, std::ostream* os) { *os << c.name; }

class PlainMegahertz : public ::testing::TestWithParam<MegahertzCase> {};

TEST_P(PlainMegahertz, TakesOnlyAPlainDecimalAboveZero) {
    EXPECT_EQ(sibling::plainMegahertz(GetParam().text), GetParam().expected);
}

// Accepted texts are digits with at most one point, which may lead or trail. Sixteen characters
// still pass while the nineteen-character case fails. Refused texts include any sign, exponent,
// comma, blank or line break, the word nan, and zero itself.
INSTANTIATE_TEST_SUITE_P(
    Texts, PlainMegahertz,
    ::testing::Values(MegahertzCase{"Decimal", "14.074", 14.074}, MegahertzCase{"Whole", "7", 7.0},
                      MegahertzCase{"LeadingPoint", ".5", 0.5},
                      MegahertzCase{"TrailingPoint", "28.", 28.0},
                      MegahertzCase{"SixteenCharacters", "1296.12345678901", 1296.12345678901},
                      MegahertzCase{"Empty", "", std::nullopt},
                      MegahertzCase{"Zero", "0.000", std::nullopt},
                      MegahertzCase{"Negative", "-14.074", std::nullopt},
                      MegahertzCase{"Plus", "+14.074", std::nullopt},
                      MegahertzCase{"Exponent", "1e3", std::nullopt},
                      MegahertzCase{"TwoPoints", "14.07.4", std::nullopt},
                      MegahertzCase{"PointAlone", ".", std::nullopt},
                      MegahertzCase{"Blank", "14.074 ", std::nullopt},
                      MegahertzCase{"LineBreakAndCommand", "14.074\nc9|xmit 1", std::nullopt},
                      MegahertzCase{"Comma", "14,074", std::nullopt},
                      MegahertzCase{"NotANumber", "nan", std::nullopt},
                      MegahertzCase{"TooLong", "14.0740000000000001", std::nullopt}));

// offeredMode compares the whole string with case kept: "usb" and "USB tx=1" both fail against
// "USB". An empty mode fails even when the list holds an empty entry, and a missing list offers
// nothing.
TEST(SiblingValues, AModeCountsOnlyWhenTheSliceListsItExactly) {
    const std::optional<std::vector<std::string>> modes = std::vector<std::string>{"USB", "CW"};
    EXPECT_TRUE(sibling::offeredMode("USB", modes));
    EXPECT_FALSE(sibling::offeredMode("usb", modes));
    EXPECT_FALSE(sibling::offeredMode("USB tx=1", modes));
    EXPECT_FALSE(sibling::offeredMode("", std::vector<std::string>{""}));
    EXPECT_FALSE(sibling::offeredMode("USB", std::nullopt));
}

// modeAsOffered ignores case but returns the slice's own spelling, so "DigU" gives "DIGU".
// Prefixes such as "us" and trailing words find nothing.
TEST(SiblingValues, ALinksModeIsTakenInAnyCaseAsTheSliceSpellsIt) {
    const std::optional<std::vector<std::string>> modes = std::vector<std::string>{"USB", "DIGU"};
    EXPECT_EQ(sibling::modeAsOffered("usb", modes), "USB");
    EXPECT_EQ(sibling::modeAsOffered("DigU", modes), "DIGU");
    EXPECT_EQ(sibling::modeAsOffered("us", modes), std::nullopt);
    EXPECT_EQ(sibling::modeAsOffered("usb tx=1", modes), std::nullopt);
    EXPECT_EQ(sibling::modeAsOffered("", std::vector<std::string>{""}), std::nullopt);
    EXPECT_EQ(sibling::modeAsOffered("usb", std::nullopt), std::nullopt);
}

// Each payload key holds a different kind of plist value, so one dictionary exercises every
// accepting and refusing branch of the three readers.
TEST(SiblingValues, NotificationValuesAreReadByKind) {
    const PlistDict payload = {{"int", 145},
                               {"real", 435.3},
                               {"text", "88.5"},
                               {"command", "88.5 tx=1"},
                               {"infinite", std::numeric_limits<double>::infinity()},
                               {"list", PlistArray{1.0}},
                               {"yes", true},
                               {"one", 1}};
    EXPECT_EQ(sibling::payloadNumber(payload, "int"), 145.0);
    EXPECT_EQ(sibling::payloadNumber(payload, "real"), 435.3);
    // Numeric text counts as a number, while text with more after the number, as in "command",
    // does not.
    EXPECT_EQ(sibling::payloadNumber(payload, "text"), 88.5);
    EXPECT_EQ(sibling::payloadNumber(payload, "command"), std::nullopt);
    // Infinity is a real, yet it is refused, so payloadNumber yields only finite numbers.
    EXPECT_EQ(sibling::payloadNumber(payload, "infinite"), std::nullopt);
    EXPECT_EQ(sibling::payloadNumber(payload, "list"), std::nullopt);
    EXPECT_EQ(sibling::payloadNumber(payload, "absent"), std::nullopt);
    EXPECT_EQ(sibling::payloadText(payload, "text"), "88.5");
    // A key holding a non-string gives empty text rather than nullopt, unlike the number and flag
    // readers.
    EXPECT_EQ(sibling::payloadText(payload, "int"), "");
    EXPECT_EQ(sibling::payloadFlag(payload, "yes"), true);
    // The integer 1 reads as true, but the text "88.5" is no flag.
    EXPECT_EQ(sibling::payloadFlag(payload, "one"), true);
    EXPECT_EQ(sibling::payloadFlag(payload, "text"), std::nullopt);
    EXPECT_EQ(sibling::megahertzText(145.8), "145.8");
    // Whole megahertz print with no point or trailing zeros: 437 gives "437".
    EXPECT_EQ(sibling::megahertzText(437), "437");
}

}  // namespace
}  // namespace vm
