/*
 * Turns a slice's present settings into a user memory and applies a memory's texts back onto a
 * slice. newUserMemory reads the slice's optional values through textOf, so a value the slice
 * lacks stays without text, and then rewrites the number columns in their stored form. A recall
 * runs applyMemoryModeAndFrequency first and applyMemoryRest later. Both pass each text through
 * accepted with a check, either a sibling check or a lambda made by number, so a refused value is
 * logged and skipped while the others are still sent.
 */
#include "app/memory/UserMemorySlice.h"

#include "app/control/SiblingValues.h"
#include "app/memory/BandStack.h"
#include "app/memory/MemoryRanges.h"
#include "app/memory/StoredMegahertz.h"
#include "app/memory/UserMemoryFile.h"
#include "lookups/PlainDecimal.h"
#include "lookups/SliceLookups.h"
#include "objects/Slice.h"
#include "platform/core/Log.h"
#include "platform/core/NumberRange.h"
#include "util/StringAdditions.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace vm {

namespace {

// A missing value gives no text; a present one gives its text, so optional 2850 becomes "2850".
template <class T>
MemorySlot::Text textOf(const std::optional<T>& value) {
    if (!value) {
        return std::nullopt;
    }
    // A bool is written as "1" or "0", the form the squelch column holds, where fmt's default
    // would give "true" or "false".
    if constexpr (std::is_same_v<T, bool>) {
        return *value ? "1" : "0";
    } else {
        return fmt::format("{}", *value);
    }
}

// A text of the memories file that goes into a command as it stands, when it passes the checks of
// values from outside; one that does not is logged and not sent. An empty value is not sent.
template <class Check>
std::optional<std::string> accepted(const MemorySlot::Text& value, const char* what, Check check) {
    if (!value || value->empty()) {
        return std::nullopt;
    }
    if (!check(*value)) {
        log("setUserMemory:{} not accepted:[{}]", what, *value);
        return std::nullopt;
    }
    // The accepted text is returned unchanged, ready to go into the command as it stands.
    return value;
}

using memoryRanges::kHighestOffsetMegahertz;
using memoryRanges::kHighestToneHertz;
constexpr double kWidestPassband = memoryRanges::kWidestPassbandHertz;
constexpr std::size_t kLongestNumber = 16;

// A number of the memories file as the links' and the CAT server's numbers are checked: plain
// decimal text (a minus sign first only where `signedToo`), finite, from `lowest` to `highest`,
// and a whole number where `whole`.
auto number(double lowest, double highest, bool whole, bool signedToo = false) {
    // For example number(-20000, 20000, true, true) on "-150" strips the minus, reads 150 from
    // "150" and checks -150, which is within range and accepted. "150.5" is refused before any
    // parsing because a whole number may hold no point.
    return [=](const std::string& text) {
        const bool negative = signedToo && !text.empty() && text.front() == '-';
        const std::string_view digits = std::string_view(text).substr(negative ? 1 : 0);
        if (whole && digits.find('.') != std::string_view::npos) {
            return false;
        }
        const std::optional<double> value = lookups::plainDecimal(digits, kLongestNumber);
        return value && withinRange(negative ? -*value : *value, lowest, highest);
    };
}

// Texts reach these conversions only after their number check has passed; wholeOf rounds to the
// nearest integer.
std::int64_t wholeOf(const std::string& text) { return std::llround(strings::doubleValue(text)); }
float floatOf(const std::string& text) { return static_cast<float>(strings::doubleValue(text)); }

}  // namespace

double memoryMegahertz(const MemorySlot& memory) {
    // An empty text, or one that is no number within a frequency's range, gives 0.
    return memoryNumber(memory, &MemorySlot::freq).value_or(0);
}

std::shared_ptr<MemorySlot> newUserMemory(const Slice& slice, const Text& callsign,
                                          const Number& rfPower) {
    auto memory = std::make_shared<MemorySlot>();
    // The slice's frequency text, read as MHz, gives both the stored frequency and the band name.
    const double megahertz = strings::doubleValue(slice.sliceFrequency().value_or(""));
    memory->owner = callsign;
    memory->group = "";
    memory->freq = storedMegahertz(megahertz);
    memory->name = bandMetersFromMHz(megahertz);
    memory->mode = slice.sliceMode();
    memory->step = "100";
    // Only an FM memory copies the slice's repeater, tone and squelch; any other mode gets the
    // fixed simplex values below.
    if (memory->mode == "FM") {
        memory->offset_direction = slice.repeaterOffsetDir();
        memory->repeater_offset = storedMegahertz(slice.fmRepeaterOffset().value_or(0));
        memory->tone_mode = slice.fmToneMode();
        memory->tone_value = textOf(slice.fmToneFreq());
        memory->squelch = textOf(slice.squelchEnabled());
        memory->squelch_level = textOf(slice.squelchLevel());
    } else {
        memory->offset_direction = "SIMPLEX";
        memory->repeater_offset = storedMegahertz(0);
        memory->tone_mode = "NONE";
        memory->tone_value = "67.0";
        memory->squelch = "0";
        memory->squelch_level = "0";
    }
    memory->rx_filter_low = textOf(slice.sliceFilterLo());
    memory->rx_filter_high = textOf(slice.sliceFilterHi());
    memory->rtty_mark = textOf(slice.rttyMark());
    memory->rtty_shift = textOf(slice.rttyShift());
    memory->digl_offset = textOf(slice.diglOffset());
    memory->digu_offset = textOf(slice.diguOffset());
    memory->rf_power = textOf(rfPower);
    memory->highlight = "0";
    memory->highlight_color = "0";
    // Rewrites the number columns as the file writes them: a float tone of 67 formats as "67" and
    // is stored as "67.0".
    storeNumbersInTheirForm(*memory);
    return memory;
}

bool applyMemoryModeAndFrequency(const MemorySlot& memory, Slice& slice) {
    // The mode goes first, because the radio needs the new mode in place before the frequency and
    // the delayed rest.
    if (const auto mode = accepted(memory.mode, "mode", [&](const std::string& text) {
            return sibling::offeredMode(text, slice.modeList());
        })) {
        slice.setSliceMode(*mode);
    }
    if (const auto freq = accepted(memory.freq, "frequency", [](const std::string& text) {
            return sibling::plainMegahertz(text).has_value();
        })) {
        slice.setSliceFrequency(*freq);
        // True only when the frequency was sent; the caller uses it to decide whether to show the
        // memory's band.
        return true;
    }
    return false;
}

void applyMemoryRest(const MemorySlot& memory, Slice& slice) {
    const auto word = [](const std::string& text) { return sibling::commandWord(text); };
    if (const auto direction = accepted(memory.offset_direction, "offset direction", word)) {
        slice.setRepeaterOffsetDir(*direction);
    }
    if (const auto megahertz = accepted(memory.repeater_offset, "repeater offset",
                                        number(0, kHighestOffsetMegahertz, false))) {
        slice.setFmRepeaterOffset(floatOf(*megahertz));
    }
    // Set after the direction and offset, so the transmit offset is derived from the slice once
    // both have been applied.
    slice.setTxOffsetFreq(static_cast<float>(lookups::transmitOffset(slice)));
    if (const auto tone =
            accepted(memory.tone_value, "tone value", number(0, kHighestToneHertz, false))) {
        slice.setFmToneFreq(floatOf(*tone));
    }
    if (const auto toneMode = accepted(memory.tone_mode, "tone mode", word)) {
        slice.setFmToneMode(*toneMode);
    }
    // Whole hertz, in the radio's order: the filter edges (either side of the carrier; both in
    // one command when both pass), then the RTTY mark and shift and the DIGL and DIGU offsets
    // (above it).
    const auto edge = [&](const MemorySlot::Text& text, const char* what) {
        return accepted(text, what, number(-kWidestPassband, kWidestPassband, true, true));
    };
    const auto low = edge(memory.rx_filter_low, "filter low");
    const auto high = edge(memory.rx_filter_high, "filter high");
    // When both edges pass, one command sets them together, for example low 100 and high 2900;
    // otherwise only the edge that passed is sent.
    if (low && high) {
        slice.setSliceFilter(wholeOf(*low), wholeOf(*high));
    } else if (low) {
        slice.setSliceFilterLo(wholeOf(*low));
    } else if (high) {
        slice.setSliceFilterHi(wholeOf(*high));
    }
    struct Hertz {
        MemorySlot::Text MemorySlot::*text;
        const char* what;
        void (Slice::*set)(std::int64_t);
    };
    for (const Hertz& field :
         {Hertz{&MemorySlot::rtty_mark, "RTTY mark", &Slice::setRttyMark},
          Hertz{&MemorySlot::rtty_shift, "RTTY shift", &Slice::setRttyShift},
          Hertz{&MemorySlot::digl_offset, "DIGL offset", &Slice::setDiglOffset},
          Hertz{&MemorySlot::digu_offset, "DIGU offset", &Slice::setDiguOffset}}) {
        // Each of the four values is checked on its own as whole hertz from 0 to 20000, so one
        // refused value does not stop the others.
        if (const auto hertz =
                accepted(memory.*field.text, field.what, number(0, kWidestPassband, true, false))) {
            (slice.*field.set)(wholeOf(*hertz));
        }
    }
}

}  // namespace vm
