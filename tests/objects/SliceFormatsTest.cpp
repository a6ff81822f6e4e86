// The slice's derived texts and values, and its meters by short name.
#include "objects/Meter.h"
#include "objects/Slice.h"

#include "ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace vm {
namespace {

// Each case pairs a megahertz text with the whole hertz it must yield. The cases cover a leading
// blank, signs, text that is no number, trailing text after the digits (expected to give 14074,
// unlike plain "14.074"), digits below one hertz that are cut off rather than rounded, and
// saturation at both int64 limits.
TEST(SliceFormats, HertzFromMegahertzText) {
    const struct {
        const char* text;
        std::int64_t hertz;
    } cases[] = {
        {"14.074000", 14074000},
        {"14.074", 14074000},
        {"7", 7000000},
        {"0.5", 500000},
        {"", 0},
        {" 3.5", 3500000},
        {"-0.5", -500000},
        {"abc", 0},
        {"14.074xyz", 14074},
        // More than six decimals: the digits below one hertz are cut off.
        {"14.0740001", 14074000},
        {"14.074000999", 14074000},
        {"0.0000001", 0},
        // Beyond 64 bits the value saturates.
        {"99999999999999999999", std::numeric_limits<std::int64_t>::max()},
        {"-9999999999999.5", std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases) {
        // All cases share one expectation, so the streamed text names the input that failed.
        EXPECT_EQ(Slice::freqStringToHertz(c.text), c.hertz) << c.text;
    }
}

TEST(SliceFormats, FrequencyTexts) {
    // The command form always prints six decimals, keeping trailing zeros: 7100000 Hz gives
    // "7.100000".
    EXPECT_EQ(Slice::formatFrequencyNumberAsCommandString(14074000), "14.074000");
    EXPECT_EQ(Slice::formatFrequencyNumberAsCommandString(7100000), "7.100000");
    EXPECT_EQ(Slice::formatFrequencyNumberAsCommandString(50125000), "50.125000");
    EXPECT_EQ(Slice::formatFrequencyNumberAsString(1810123), "1.810123");

    // A fresh slice has no frequency stored, so the number falls back to 0 and the display text to
    // "0.000.000".
    const auto slice = Slice::create(test::detachedRadio(), 0);
    EXPECT_EQ(slice->formatSliceFrequencyAsNumber(), 0);
    // Unlike the command form, the display form splits megahertz, kilohertz and hertz with dots:
    // 50.125000 gives "50.125.000".
    EXPECT_EQ(slice->formatSliceFrequency(), "0.000.000");
    slice->sliceFrequency.store("50.125000");
    EXPECT_EQ(slice->formatSliceFrequencyAsNumber(), 50125000);
    EXPECT_EQ(slice->formatSliceFrequency(), "50.125.000");
}

// The width is the distance between the edges, whatever their order: {2900, 100} gives 2800 and
// "2.8 kHz". Kilohertz are cut to one decimal, not rounded: 2750 gives "2.7 kHz". Widths below
// 1000 print in hertz, so 999 gives "999 Hz" and equal edges give "0 Hz".
TEST(SliceFormats, FilterBandwidth) {
    const struct {
        std::int64_t lo, hi;
        const char* text;
    } cases[] = {
        {-2850, -150, "2.7 kHz"},  {100, 100, "0 Hz"},   {2900, 100, "2.8 kHz"},
        {0, 2750, "2.7 kHz"},      {0, 1000, "1.0 kHz"}, {0, 999, "999 Hz"},
        {-6000, 6000, "12.0 kHz"},
    };
    // One slice serves every case, and both edges are stored before each check, so no earlier
    // case's edge is left behind.
    const auto slice = Slice::create(test::detachedRadio(), 0);
    for (const auto& c : cases) {
        slice->sliceFilterLo.store(c.lo);
        slice->sliceFilterHi.store(c.hi);
        EXPECT_EQ(slice->formatSliceFilterBandwidth(), c.text) << c.lo << " " << c.hi;
    }
}

// On the radio made without the third argument, the title is the letter for the slot number (2
// gives "C", 7 gives "H"), and a stored index letter is ignored. On the other radio, the title is
// the stored index letter and stays absent until one is stored.
TEST(SliceFormats, TitleAndAgcOff) {
    const auto olderRadio = test::detachedRadio();
    const auto newerRadio = test::detachedRadio(0, 0, true);
    const auto older = Slice::create(olderRadio, 2);
    older->indexLetter.store("F");
    EXPECT_EQ(older->sliceTitle(), "C");
    EXPECT_EQ(Slice::create(olderRadio, 7)->sliceTitle(), "H");

    const auto newer = Slice::create(newerRadio, 2);
    EXPECT_EQ(newer->sliceTitle(), std::nullopt);
    newer->indexLetter.store("F");
    EXPECT_EQ(newer->sliceTitle(), "F");

    // Only the exact lower-case "off" counts as AGC off. An unset mode, an empty one, "Off" and
    // "fast" do not.
    EXPECT_FALSE(older->sliceAgcOff());
    for (const auto& [mode, off] :
         {std::pair{"", false}, {"Off", false}, {"fast", false}, {"off", true}}) {
        older->sliceAgcMode.store(mode);
        EXPECT_EQ(older->sliceAgcOff(), off) << mode;
    }
}

// Meters are keyed by short name. A second meter with the same name replaces the first, and
// removing a meter that was never added changes nothing.
TEST(SliceMeters, OneMeterPerShortName) {
    const auto slice = Slice::create(test::detachedRadio(), 0);
    const auto first = std::make_shared<Meter>();
    const auto second = std::make_shared<Meter>();
    const auto other = std::make_shared<Meter>();
    first->shortName.store("LEVEL");
    second->shortName.store("LEVEL");
    other->shortName.store("AGC+");
    slice->addMeter(first);
    slice->addMeter(second);
    slice->removeMeter(other);
    slice->meters()->with([&](const auto& byName) {
        ASSERT_EQ(byName.size(), 1u);
        EXPECT_EQ(byName.at("LEVEL"), second);
    });
    // Removing "first" empties the map even though "second" is the one stored, so removal goes by
    // short name, not by the object.
    slice->removeMeter(first);
    // with() hands back the lambda's result, so the emptiness is read while the map is being
    // accessed.
    EXPECT_TRUE(slice->meters()->with([](const auto& byName) { return byName.empty(); }));
}

}  // namespace
}  // namespace vm
