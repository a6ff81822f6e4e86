/*
 * Plain-number helpers for pointer tuning, plus checks that turn spot data into text only when it
 * passes. The conversions return a fixed value instead of dividing by a zero width or bandwidth,
 * and the spot helpers answer nullopt rather than text when the input fails.
 */
#include "display/views/PointerTuning.h"

#include "objects/Slice.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vm::pointer_tuning {

double pointerMHz(double center, double bandwidth, double x, double width) {
    const double start = center - bandwidth / 2;
    // Example: center 14.1, bandwidth 0.2, x 250, width 1000 gives start 14.0 plus 0.2 × 0.25, so
    // 14.05.
    return width > 0 ? start + bandwidth * (x / width) : start;
}

double pixelsToMHz(double pixels, double width, double bandwidth) {
    return width > 0 ? pixels / width * bandwidth : 0;
}

double mhzToPixels(double mhz, double width, double bandwidth) {
    return bandwidth != 0 ? mhz / bandwidth * width : 0;
}

double sliceMHz(const Slice& slice) {
    const Text frequency = slice.sliceFrequency();
    // strtod gives 0 for text that does not begin with a number.
    return frequency ? std::strtod(frequency->c_str(), nullptr) : 0.0;
}

std::shared_ptr<Slice> sliceNear(const std::vector<std::shared_ptr<Slice>>& slices, double mhz,
                                 double skirt, Pick pick) {
    std::shared_ptr<Slice> found;
    for (const auto& slice : slices) {
        // Null slices are skipped; the test is strict, so a skirt of 0 matches nothing. With
        // Pick::Last the loop runs to the end and keeps the last match in the vector's order.
        if (slice && std::abs(mhz - sliceMHz(*slice)) < skirt) {
            found = slice;
            if (pick == Pick::First) {
                break;
            }
        }
    }
    return found;
}

double tuningFactor(bool shift, bool control, std::string_view mode) {
    // Example: Control in CW gives 100 × 10 = 1000 steps per MHz, a 1 kHz grid; Shift alone gives
    // 100000, a 10 Hz grid.
    const double factor = shift ? 100000.0 : control ? 100.0 : 10000.0;
    const bool fine = mode == "CW" || mode == "RTTY" || mode == "DIGU";
    return fine ? factor * 10 : factor;
}

std::string roundedFrequencyText(double mhz, double factor) {
    // Example: 14.07312 at factor 10000 becomes round(140731.2) = 140731, so 14.0731, printed as
    // "14.073100".
    return fmt::sprintf("%f", std::round(mhz * factor) / factor);
}

std::vector<double> wheelSteps(double deltaX, double deltaY, bool inverted, double step) {
    const double sign = inverted ? -1 : 1;
    std::vector<double> steps;
    // X comes first and is negated, so a rightward roll (negative x) steps up. Example: deltaY
    // −120 gives one −step, or +step when inverted.
    for (const double up : {-deltaX * sign, deltaY * sign}) {
        if (up > 0) {
            steps.push_back(step);
        } else if (up < 0) {
            steps.push_back(-step);
        }
    }
    return steps;
}

double splitDragPercent(double dyDown, double contentHeight) {
    if (contentHeight <= 0 || dyDown == 0) {
        return 0;
    }
    // Example: 50 pixels down in 500 gives 10, returned as −10.
    const double percent = std::abs(100.0 * dyDown / contentHeight);
    return dyDown > 0 ? -percent : percent;
}

namespace {

// No blank, no control character, nothing outside printable ASCII.
bool plainWord(const std::string& text) {
    // Above 0x20 excludes blank and controls; below 0x7f excludes DEL and every byte from 0x80 up.
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return c > 0x20 && c < 0x7f; });
}

bool callSignCharacter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '-';
}

}  // namespace

std::optional<std::string> spotModeForSlice(const std::string& mode, const List& modeList) {
    // The mode must equal an entry of the list exactly; an absent list rejects every mode.
    if (!plainWord(mode) || !modeList ||
        std::find(modeList->begin(), modeList->end(), mode) == modeList->end()) {
        return std::nullopt;
    }
    return mode;
}

std::optional<std::string> spotFrequencyText(double megahertz) {
    if (!std::isfinite(megahertz) || megahertz <= 0) {
        return std::nullopt;
    }
    return fmt::sprintf("%g", megahertz);
}

std::optional<std::string> lookupScript(const std::string& combinedCallsign) {
    std::string call = combinedCallsign;
    // Blanks are replaced before the check, so a call with a blank passes with "-" in its place,
    // while a quote or backslash fails.
    std::replace(call.begin(), call.end(), ' ', '-');
    if (call.empty() || !std::all_of(call.begin(), call.end(),
                                     [](unsigned char c) { return callSignCharacter(c); })) {
        return std::nullopt;
    }
    return "Tell application \"Tarvelo\"\nlookup \"" + call + "\"\nend tell\n";
}

}  // namespace vm::pointer_tuning
