// Frequency, mode, VFO and split: read from and set on this client's slices.
#include "cat/CatCommands.h"

#include "cat/CatModes.h"
#include "cat/CatStation.h"
#include "cat/CatValues.h"
#include "objects/Slice.h"
#include "radio/Radio.h"

#include <cstdlib>

namespace vm::cat {

namespace {

// The protocol's word for a slice as a VFO.
std::string vfoWord(const Slice& slice) {
    const Text letter = slice.sliceTitle();
    if (letter == Text("A")) {
        return "VFOA";
    }
    if (letter == Text("B")) {
        return "VFOB";
    }
    return "currVFO";
}

// The passband of a "set mode" line: none for "-1" (keep the filter) and "0" (the radio's own
// filter for the mode), the width for a whole number of hertz in the range taken; false for
// anything else.
bool readPassband(const std::string& text, std::optional<std::int64_t>& width) {
    if (text == "-1") {
        width.reset();
        return true;
    }
    const std::optional<std::int64_t> value = plainWholeNumber(text);
    if (!value || (*value != 0 && (*value < kNarrowestPassband || *value > kWidestPassband))) {
        return false;
    }
    width = *value == 0 ? std::nullopt : value;
    return true;
}

}  // namespace

std::vector<std::shared_ptr<Xvtr>> transverters(const Radio& radio) {
    return radio.xvtrs()->with([](const auto& list) { return list; });
}

CatResult CatCommands::getFreq(const Slice* slice, bool split) const {
    if (!slice) {
        return {kNotAvailable};
    }
    return {kOk,
            {{split ? "TX Frequency" : "Frequency",
              std::to_string(slice->formatSliceFrequencyAsNumber())}}};
}

CatResult CatCommands::setFreq(Slice* slice, const std::string& hertzText) {
    const std::optional<std::int64_t> hertz = plainHertz(hertzText);
    const auto radio = station_->radio();
    if (!radio) {
        return {kIoError};
    }
    if (!hertz || !radioTunes(double(*hertz) / 1e6, transverters(*radio))) {
        return {kInvalidParameter};
    }
    if (!slice) {
        return {kNotAvailable};
    }
    if (slice->sliceLocked().value_or(false)) {
        return {kRejected};
    }
    slice->setSliceFrequency(Slice::formatFrequencyNumberAsCommandString(*hertz));
    return {};
}

CatResult CatCommands::getMode(const Slice* slice, bool split) const {
    if (!slice) {
        return {kNotAvailable};
    }
    const std::string_view word = wordForRadioMode(slice->sliceMode().value_or(""));
    if (word.empty()) {
        return {kNotAvailable};
    }
    const std::int64_t passband =
        std::llabs(slice->sliceFilterHi().value_or(0) - slice->sliceFilterLo().value_or(0));
    return {kOk,
            {{split ? "TX Mode" : "Mode", std::string(word)},
             {split ? "TX Passband" : "Passband", std::to_string(passband)}}};
}

CatResult CatCommands::setMode(Slice* slice, const std::string& word, const std::string& passband) {
    std::optional<std::int64_t> width;
    if (!readPassband(passband, width)) {
        return {kInvalidParameter};
    }
    if (!slice) {
        return {kNotAvailable};
    }
    const std::optional<std::string> mode = radioModeFor(word, slice->modeList());
    if (!mode) {
        return {kInvalidParameter};
    }
    slice->setSliceMode(*mode);
    if (width) {
        const auto [lo, hi] = passbandEdges(*mode, *width);
        // Each edge goes out with the other's stored value: the order that never asks for a low
        // edge above the high one.
        if (lo >= slice->sliceFilterHi().value_or(0)) {
            slice->setSliceFilterHi(hi);
            slice->setSliceFilterLo(lo);
        } else {
            slice->setSliceFilterLo(lo);
            slice->setSliceFilterHi(hi);
        }
    }
    return {};
}

CatResult CatCommands::getVfo() const {
    const auto active = station_->activeSlice();
    if (!active) {
        return {kNotAvailable};
    }
    return {kOk, {{"VFO", vfoWord(*active)}}};
}

CatResult CatCommands::setVfo(const std::string& vfo) {
    if (!isVfoWord(vfo)) {
        return {kInvalidParameter};
    }
    const auto slice = sliceOfVfo(vfo);
    if (!slice) {
        return {kNotAvailable};
    }
    slice->setSliceActive(true);
    return {};
}

// Split is on while VFOB's slice transmits and another slice receives.
CatResult CatCommands::getSplitVfo() const {
    const auto active = station_->activeSlice();
    const auto b = station_->sliceWithLetter("B");
    const bool split = b && b != active && b->sliceTxEnabled().value_or(false);
    const std::string tx = split ? "VFOB" : active ? vfoWord(*active) : "VFOA";
    return {kOk, {{"Split", split ? "1" : "0"}, {"TX VFO", tx}}};
}

CatResult CatCommands::setSplitVfo(const std::string& split, const std::string& vfo) {
    if ((split != "0" && split != "1") || !isVfoWord(vfo)) {
        return {kInvalidParameter};
    }
    // Split off transmits on the receiving slice, the active one.
    const auto slice = split == "1" ? sliceOfVfo(vfo) : station_->activeSlice();
    if (!slice) {
        return {kNotAvailable};
    }
    slice->setSliceTxEnabled(true);
    return {};
}

}  // namespace vm::cat
