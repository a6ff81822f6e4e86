/*
 * One table gives each protocol word its mode bit, up to two radio modes and its usual passband,
 * and every lookup by word scans it, answering none, 0 or empty for a word it lacks. Reading a
 * radio mode back checks kReadAs first, so NFM and DFM name FM before the table is searched.
 */
#include "cat/CatModes.h"

#include <algorithm>
#include <array>

namespace vm::cat {

namespace {

struct ModeWord {
    std::string_view word;
    std::uint64_t bit;  // the protocol's mode bit
    std::array<std::string_view, 2> modes;
    std::int64_t passband;  // the usual one, Hz
};

// An empty second mode means the word has one radio mode; RTTY must precede RTTYR so that RTTY
// reads back as RTTY.
constexpr std::array<ModeWord, 11> kModeWords{{
    {"AM", 1u << 0, {"AM", ""}, 6000},
    {"CW", 1u << 1, {"CW", ""}, 500},
    {"USB", 1u << 2, {"USB", ""}, 2700},
    {"LSB", 1u << 3, {"LSB", ""}, 2700},
    {"RTTY", 1u << 4, {"RTTY", ""}, 500},
    {"FM", 1u << 5, {"FM", "NFM"}, 12000},
    {"CWR", 1u << 7, {"CWL", ""}, 500},
    {"RTTYR", 1u << 8, {"RTTY", ""}, 500},
    {"PKTLSB", 1u << 10, {"DIGL", ""}, 3000},
    {"PKTUSB", 1u << 11, {"DIGU", ""}, 3000},
    {"SAM", 1u << 16, {"SAM", ""}, 6000},
}};

// The radio's modes read back under another word than their own.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kReadAs{{
    {"NFM", "FM"},
    {"DFM", "FM"},
}};

const ModeWord* modeWord(std::string_view word) {
    const auto entry = std::find_if(kModeWords.begin(), kModeWords.end(),
                                    [&](const ModeWord& m) { return m.word == word; });
    return entry == kModeWords.end() ? nullptr : &*entry;
}

}  // namespace

std::optional<std::string> radioModeFor(std::string_view word,
                                        const std::optional<std::vector<std::string>>& offered) {
    const ModeWord* entry = modeWord(word);
    if (!entry || !offered) {
        return std::nullopt;
    }
    // Tried in table order, so FM is taken over NFM when the slice offers both.
    for (const std::string_view mode : entry->modes) {
        if (!mode.empty() && std::find(offered->begin(), offered->end(), mode) != offered->end()) {
            return std::string(mode);
        }
    }
    return std::nullopt;
}

std::vector<std::string_view> modeWords(const std::vector<std::vector<std::string>>& modeLists) {
    std::vector<std::string_view> words;
    for (const ModeWord& m : kModeWords) {
        // With no lists this holds for every word, so all eleven come back; one list lacking all
        // of a word's modes drops that word.
        if (std::all_of(modeLists.begin(), modeLists.end(),
                        [&](const auto& list) { return radioModeFor(m.word, list).has_value(); })) {
            words.push_back(m.word);
        }
    }
    return words;
}

std::int64_t usualPassband(std::string_view word) {
    const ModeWord* entry = modeWord(word);
    return entry ? entry->passband : 0;
}

std::string_view wordForRadioMode(std::string_view mode) {
    for (const auto& [radioMode, word] : kReadAs) {
        if (radioMode == mode) {
            return word;
        }
    }
    // The first word naming the mode: RTTY reads back as RTTY, not RTTYR.
    for (const ModeWord& m : kModeWords) {
        // Only each entry's first radio mode is matched, and a slice with no mode gets an empty
        // word.
        if (!mode.empty() && m.modes[0] == mode) {
            return m.word;
        }
    }
    return {};
}

std::uint64_t modeBit(std::string_view word) {
    const ModeWord* entry = modeWord(word);
    return entry ? entry->bit : 0;
}

std::uint64_t modeBits(const std::vector<std::string_view>& words) {
    std::uint64_t bits = 0;
    for (const std::string_view word : words) {
        bits |= modeBit(word);
    }
    return bits;
}

std::pair<std::int64_t, std::int64_t> passbandEdges(std::string_view mode, std::int64_t width) {
    using Edges = std::pair<std::int64_t, std::int64_t>;
    // Halving truncates: width 501 gives -250 to 251 in a symmetric mode.
    const std::int64_t half = width / 2;
    // A run of `width` from `low`.
    const auto from = [width](std::int64_t low) { return Edges{low, low + width}; };
    if (mode == "USB") {
        return from(100);
    }
    if (mode == "LSB") {
        // Width 2700 gives -2800 to -100, USB's 100 to 2800 mirrored.
        return from(-100 - width);
    }
    if (mode == "CW") {
        // Width 500 gives -250 to 250; width 1500 gives -600 to 900.
        return from(width <= 1000 ? -half : -600);
    }
    if (mode == "CWL") {
        return from(width <= 1000 ? half - width : 600 - width);
    }
    if (mode == "DIGU") {
        // Width 2000 gives 500 to 2500; width 3000 gives 0 to 3000.
        return from(width <= 2000 ? 1500 - half : 0);
    }
    if (mode == "DIGL") {
        // Width 3000 gives -3710 to -710; width 4000 gives -4000 to 0.
        return from(width <= 3000 ? -2210 - half : -width);
    }
    if (mode == "RTTY") {
        return from(-85 - half);
    }
    return from(-half);
}

}  // namespace vm::cat
