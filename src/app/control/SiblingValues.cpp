/*
 * Turns the loosely typed values of sibling notifications into checked numbers, flags, modes and
 * command text. The payload readers look a key up and accept only certain value kinds, returning
 * nullopt or "" for anything else, so callers can tell absent from invalid. The mode helpers
 * compare against the slice's own list, exactly or with letter case ignored. Texts meant for the
 * radio pass `commandWord`, and frequencies go out through `megahertzText`.
 */
#include "app/control/SiblingValues.h"

#include "lookups/PlainDecimal.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vm::sibling {

std::optional<double> plainMegahertz(std::string_view text) {
    constexpr std::size_t kLongest = 16;
    const std::optional<double> value = lookups::plainDecimal(text, kLongest);
    // The negated comparison also rejects NaN, which compares false with everything.
    if (!value || !(*value > 0)) {
        return std::nullopt;
    }
    return value;
}

// Requiring `c > ' '` removes blanks and control characters. `c < 0x7F` removes DEL, and any byte
// above 0x7F fails one of the two tests whether `char` is signed or unsigned.
bool commandWord(std::string_view text, std::size_t longest) {
    return !text.empty() && text.size() <= longest &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return c > ' ' && c < 0x7F && c != '='; });
}

bool offeredMode(const std::string& mode, const std::optional<std::vector<std::string>>& modes) {
    return !mode.empty() && modes && std::find(modes->begin(), modes->end(), mode) != modes->end();
}

std::optional<std::string> modeAsOffered(const std::string& mode,
                                         const std::optional<std::vector<std::string>>& modes) {
    if (mode.empty() || !modes) {
        return std::nullopt;
    }
    const auto sameLetters = [&](const std::string& listed) {
        // The lengths are compared first, so the three-argument `std::equal` never reads past
        // `mode`.
        return listed.size() == mode.size() &&
               std::equal(listed.begin(), listed.end(), mode.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    };
    const auto found = std::find_if(modes->begin(), modes->end(), sameLetters);
    return found == modes->end() ? std::nullopt : std::optional<std::string>(*found);
}

std::optional<double> payloadNumber(const PlistDict& payload, const std::string& key) {
    const auto it = payload.find(key);
    if (it == payload.end()) {
        return std::nullopt;
    }
    // An integer is accepted at any value, even 0, while a text passes only as a plain number
    // above zero, so callers still test for zero themselves. A real must be finite, so NaN and
    // infinity give nullopt.
    if (const auto* integer = it->second.get<std::int64_t>()) {
        return static_cast<double>(*integer);
    }
    if (const auto* real = it->second.get<double>()) {
        return std::isfinite(*real) ? std::optional<double>(*real) : std::nullopt;
    }
    if (const auto* text = it->second.get<std::string>()) {
        return plainMegahertz(*text);
    }
    return std::nullopt;
}

std::string payloadText(const PlistDict& payload, const std::string& key) {
    const auto it = payload.find(key);
    const auto* text = it == payload.end() ? nullptr : it->second.get<std::string>();
    return text ? *text : std::string();
}

std::optional<bool> payloadFlag(const PlistDict& payload, const std::string& key) {
    const auto it = payload.find(key);
    if (it == payload.end()) {
        return std::nullopt;
    }
    if (const auto* flag = it->second.get<bool>()) {
        return *flag;
    }
    // A real such as 1.0 is neither a bool nor an integer, so it gives nullopt.
    if (const auto* integer = it->second.get<std::int64_t>()) {
        return *integer != 0;
    }
    return std::nullopt;
}

std::string megahertzText(double mhz) { return fmt::format("{}", mhz); }

}  // namespace vm::sibling
