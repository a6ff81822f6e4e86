/*
 * Looks a frequency up in a fixed table of amateur bands, searched in order. The two lookups
 * return the matching band's metres or number. bandStringFromFrequency uses the table only inside
 * the radio's own range and asks the caller's transverter lookup outside it.
 */
#include "lookups/BandNames.h"

#include <array>

namespace vm::lookups {

namespace {

struct Band {
    double from;  // MHz, included
    double to;    // MHz, included
    const char* meters;
    int number;
};

// The ranges are ascending and do not overlap. 14.074 MHz lies in 14.0–14.35 and gives "20" and
// 12, while 11.0 MHz matches no row.
constexpr std::array<Band, 11> kBands{{{1.8, 2.0, "160", 2},
                                       {3.5, 4.0, "80", 5},
                                       {5.1, 5.5, "60", 6},
                                       {7.0, 7.3, "40", 9},
                                       {10.1, 10.15, "30", 10},
                                       {14.0, 14.35, "20", 12},
                                       {18.068, 18.168, "17", 14},
                                       {21.0, 21.45, "15", 16},
                                       {24.89, 24.99, "12", 18},
                                       {28.0, 29.7, "10", 20},
                                       {50.0, 54.0, "6", 22}}};

const Band* bandOf(double mhz) {
    for (const Band& band : kBands) {
        if (mhz >= band.from && mhz <= band.to) {
            return &band;
        }
    }
    return nullptr;
}

}  // namespace

std::string strippedBandMetersFromMHz(double mhz) {
    const Band* band = bandOf(mhz);
    return band ? band->meters : "";
}

int bandNumericFromMHz(double mhz) {
    const Band* band = bandOf(mhz);
    return band ? band->number : 0;
}

std::string bandStringFromFrequency(double mhz, const XvtrKeyForFrequency& xvtrKeyForFrequency) {
    // Between bands inside this range the answer is empty without asking the transverter lookup;
    // 54.0 itself is the 6 m band's top edge.
    if (mhz >= kLowestHfMHz && mhz <= kHighestHfMHz) {
        return strippedBandMetersFromMHz(mhz);
    }
    // An empty function counts as no transverter, so such a frequency gives the empty string.
    const std::optional<std::string> key =
        xvtrKeyForFrequency ? xvtrKeyForFrequency(mhz) : std::nullopt;
    return key ? "X" + *key : "";
}

}  // namespace vm::lookups
