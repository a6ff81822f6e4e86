/*
 * Parses the values clients send through lookups::plainDecimal, with length caps, and checks
 * frequencies against the radio's own range or its valid transverters.
 */
#include "cat/CatValues.h"

#include "lookups/BandNames.h"
#include "lookups/PlainDecimal.h"
#include "radio/Xvtr.h"

#include <algorithm>
#include <cmath>

namespace vm::cat {

namespace {

constexpr std::size_t kLongestNumber = 20;

bool inOwnRange(double megahertz) {
    return megahertz >= lookups::kLowestHfMHz && megahertz <= lookups::kHighestHfMHz;
}

}  // namespace

std::optional<std::int64_t> plainHertz(std::string_view text) {
    const std::optional<double> value = lookups::plainDecimal(text, kLongestNumber);
    // Twenty characters can hold more than 64 bits take: such a number is refused, not cut.
    if (!value || *value > 1e15) {
        return std::nullopt;
    }
    const auto hertz = static_cast<std::int64_t>(std::llround(*value));
    // Rounding comes first, so "0.4" becomes 0 and is refused.
    if (hertz <= 0) {
        return std::nullopt;
    }
    return hertz;
}

std::optional<std::int64_t> plainWholeNumber(std::string_view text) {
    constexpr std::size_t kLongestWhole = 9;
    // plainDecimal takes one point, so any point is refused here; without one, the cast below
    // loses nothing.
    if (text.find('.') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<double> value = lookups::plainDecimal(text, kLongestWhole);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(*value);
}

std::optional<double> plainLevel(std::string_view text) {
    const std::optional<double> value = lookups::plainDecimal(text, kLongestNumber);
    // Only the upper bound is checked here; "1.5" is refused and "1" is kept.
    if (!value || *value > 1.0) {
        return std::nullopt;
    }
    return value;
}

bool radioTunes(double megahertz, const std::vector<std::shared_ptr<Xvtr>>& transverters) {
    if (inOwnRange(megahertz)) {
        return true;
    }
    return std::any_of(
        transverters.begin(), transverters.end(), [&](const std::shared_ptr<Xvtr>& xvtr) {
            // A transverter missing either frequency is skipped, and so is one reported invalid;
            // one with no validity report counts as valid.
            if (!xvtr || !xvtr->rf_freq || !xvtr->if_freq || xvtr->is_valid.value_or(1) == 0) {
                return false;
            }
            // Maps the target down to the transverter's intermediate frequency. With rf_freq 144
            // and if_freq 28, 144.2 MHz gives 28.2, which must lie in the radio's own range.
            // Targets below rf_freq are refused.
            return megahertz >= *xvtr->rf_freq &&
                   inOwnRange(*xvtr->if_freq + megahertz - *xvtr->rf_freq);
        });
}

}  // namespace vm::cat
