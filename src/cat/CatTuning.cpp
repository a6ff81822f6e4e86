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

// The word of the other of VFOA and VFOB, in the family the program named one by ("Main" and
// "Sub", "VFOA" and "VFOB"); none for "currVFO".
std::string partnerWord(const std::string& vfo) {
    if (vfo == "Main" || vfo == "Sub") {
        return vfo == "Main" ? "Sub" : "Main";
    }
    if (vfo == "VFOA" || vfo == "VFOB") {
        return vfo == "VFOA" ? "VFOB" : "VFOA";
    }
    return "";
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
    const auto current = currentSlice();
    if (!current) {
        return {kNotAvailable};
    }
    return {kOk, {{"VFO", wordFor(current, currentAsked_)}}};
}

CatResult CatCommands::setVfo(const std::string& vfo) {
    if (!isVfoWord(vfo)) {
        return {kInvalidParameter};
    }
    const auto slice = sliceOfVfo(vfo);
    if (!slice) {
        return {kNotAvailable};
    }
    chosen_ = slice == station_->activeSlice() ? nullptr : slice;
    commandsSinceChoice_ = 0;
    currentAsked_ = vfo;
    return {};
}

std::shared_ptr<Slice> CatCommands::splitTransmitter() const {
    const auto active = station_->activeSlice();
    for (const char* letter : {"A", "B"}) {
        const auto slice = station_->sliceWithLetter(letter);
        if (slice && slice != active && slice->sliceTxEnabled().value_or(false)) {
            return slice;
        }
    }
    return nullptr;
}

std::shared_ptr<Slice> CatCommands::splitSlice() const {
    const auto transmitter = splitTransmitter();
    return transmitter ? transmitter : station_->sliceWithLetter("B");
}

std::string CatCommands::wordFor(const std::shared_ptr<Slice>& slice,
                                 const std::string& asked) const {
    if (asked != "currVFO" && !asked.empty() && sliceOfVfo(asked) == slice) {
        return asked;
    }
    return vfoWord(*slice);
}

CatResult CatCommands::getSplitVfo() const {
    const auto transmitter = splitTransmitter();
    const auto active = station_->activeSlice();
    const std::string tx = transmitter ? wordFor(transmitter, transmitAsked_)
                           : active    ? wordFor(active, transmitAsked_)
                                       : "VFOA";
    return {kOk, {{"Split", transmitter ? "1" : "0"}, {"TX VFO", tx}}};
}

// "S 1 <vfo>" makes that VFO's slice transmit while the active one receives. Where the VFO named
// is the active slice, the other of VFOA and VFOB becomes the active slice and receives, so that
// the "F" that follows lands on it; with no other slice there is nothing to receive on, and it is
// refused. "S 0" has the active slice transmit.
CatResult CatCommands::setSplitVfo(const std::string& split, const std::string& vfo) {
    if ((split != "0" && split != "1") || !isVfoWord(vfo)) {
        return {kInvalidParameter};
    }
    const auto active = station_->activeSlice();
    const auto slice = split == "1" ? sliceOfVfo(vfo) : active;
    if (!slice) {
        return {kNotAvailable};
    }
    std::shared_ptr<Slice> receiver;
    if (split == "1" && slice == active) {
        const auto a = station_->sliceWithLetter("A");
        const auto b = station_->sliceWithLetter("B");
        receiver = slice == a ? b : slice == b ? a : nullptr;
        if (!receiver) {
            return {kRejected};
        }
    }
    slice->setSliceTxEnabled(true);
    splitChosen_ = split == "1" ? slice : nullptr;
    if (receiver) {
        station_->makeActive(receiver);
        currentAsked_ = partnerWord(vfo);
    }
    transmitAsked_ = vfo;
    return {};
}

}  // namespace vm::cat
