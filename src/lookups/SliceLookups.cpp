/*
 * Finds slices in a list without changing them. Most lookups share firstSlice, which returns the
 * first non-null slice that passes a test. closestSlice scans the whole list instead. Frequencies
 * come from each slice's frequency string through sliceMegahertz.
 */
#include "lookups/SliceLookups.h"

#include "objects/Slice.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vm::lookups {

namespace {

template <class Predicate>
std::shared_ptr<Slice> firstSlice(const SliceList& slices, Predicate predicate) {
    for (const auto& slice : slices) {
        if (slice && predicate(*slice)) {
            return slice;
        }
    }
    return nullptr;
}

}  // namespace

double sliceMegahertz(const Slice& slice) {
    // The frequency string is turned into whole hertz, then divided: 14074000 Hz gives 14.074.
    return static_cast<double>(Slice::freqStringToHertz(slice.sliceFrequency().value_or(""))) / 1e6;
}

double transmitOffset(const Slice& slice) {
    std::string direction = slice.repeaterOffsetDir().value_or("");
    // Upper-casing lets "up" from the radio and "UP" from a panel match alike. Any other
    // direction, such as simplex, gives 0.
    std::transform(direction.begin(), direction.end(), direction.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const double offset = slice.fmRepeaterOffset().value_or(0);
    if (direction == "UP") {
        return offset;
    }
    // An offset of 0.6 with direction "down" gives -0.6.
    if (direction == "DOWN") {
        return -offset;
    }
    return 0;
}

std::shared_ptr<Slice> sliceWithNumber(const SliceList& slices, int number) {
    return firstSlice(slices, [number](const Slice& s) { return s.thisSliceNumber() == number; });
}

std::shared_ptr<Slice> activeVFO(const SliceList& slices) {
    return firstSlice(slices, [](const Slice& s) { return s.sliceActive().value_or(false); });
}

std::shared_ptr<Slice> alternateVFO(const SliceList& slices) {
    // A slice that reports no active state counts as inactive, so it can be chosen as the
    // alternate.
    return firstSlice(slices, [](const Slice& s) { return !s.sliceActive().value_or(false); });
}

std::shared_ptr<Slice> transmitVFO(const SliceList& slices) {
    return firstSlice(slices, [](const Slice& s) { return s.sliceTxEnabled().value_or(false); });
}

std::shared_ptr<Slice> lastSlice(const SliceList& slices) {
    return slices.empty() ? nullptr : slices.back();
}

std::shared_ptr<Slice> closestSlice(const SliceList& slices, double mhz) {
    std::shared_ptr<Slice> closest;
    double best = kFarthest;
    for (const auto& slice : slices) {
        if (!slice) {
            continue;
        }
        const double distance = std::fabs(mhz - sliceMegahertz(*slice));
        // Strict comparison keeps the earlier slice on equal distances; with none within 10000 MHz
        // the result is null.
        if (distance < best) {
            best = distance;
            closest = slice;
        }
    }
    return closest;
}

std::shared_ptr<Slice> centerSliceInPan(const SliceList& slices, const PanSpan& pan) {
    // Unlike panForFrequency, no edge margin is taken off: a 7.1 MHz pan 0.2 MHz wide takes slices
    // from 7.0 to 7.2 MHz.
    const double low = pan.center - pan.bandwidth / 2;
    const double high = pan.center + pan.bandwidth / 2;
    return firstSlice(slices, [low, high](const Slice& s) {
        const double mhz = sliceMegahertz(s);
        return mhz >= low && mhz <= high;
    });
}

}  // namespace vm::lookups
