/*
 * Accepts only digits and one point, then parses with std::from_chars and requires it to use every
 * character. The character scan is what shuts out the minus sign, exponents and "inf" that
 * from_chars would otherwise read.
 */
#include "lookups/PlainDecimal.h"

#include <charconv>
#include <cmath>

namespace vm::lookups {

std::optional<double> plainDecimal(std::string_view text, std::size_t longest) {
    // The length limit is checked first, so overlong text is never scanned.
    if (text.empty() || text.size() > longest) {
        return std::nullopt;
    }
    int points = 0, digits = 0;
    for (const char c : text) {
        if (c == '.') {
            ++points;
        } else if (c >= '0' && c <= '9') {
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    // A lone "." fails here for having no digit, and ".." for having two points.
    if (points > 1 || digits == 0) {
        return std::nullopt;
    }
    double value = 0;
    // from_chars reads "7." and ".5" as the decimal numbers they are.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace vm::lookups
