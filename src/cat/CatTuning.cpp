// Frequency, mode, VFO and split: read from and set on this client's slices.
#include "cat/CatCommands.h"

#include "cat/CatModes.h"
#include "cat/CatSplit.h"
#include "cat/CatStation.h"
#include "cat/CatValues.h"
#include "objects/Slice.h"
#include "radio/RadioState.h"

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

std::vector<std::shared_ptr<Xvtr>> transverters(const RadioState& radio) {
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
    // Naming the active slice leaves the connection following the radio's active slice, as a
    // program that named none does.
    chosen_ = slice == station_->activeSlice() ? std::weak_ptr<Slice>() : slice;
    currentAsked_ = vfo;
    return {};
}

std::shared_ptr<Slice> CatCommands::splitSlice() const {
    const CatSplit::State split = station_->split().read();
    return split.on ? split.transmitter : station_->sliceWithLetter("B");
}

std::string CatCommands::wordFor(const std::shared_ptr<Slice>& slice,
                                 const std::string& asked) const {
    if (asked != "currVFO" && !asked.empty() && sliceOfVfo(asked) == slice) {
        return asked;
    }
    return vfoWord(*slice);
}

// The transmit VFO: the slice that transmits, the current one while none of VFOA and VFOB does.
CatResult CatCommands::getSplitVfo() const {
    const CatSplit::State split = station_->split().read();
    const auto transmitter = split.transmitter ? split.transmitter : currentSlice();
    const std::string tx = transmitter ? wordFor(transmitter, transmitAsked_) : "VFOA";
    return {kOk, {{"Split", split.on ? "1" : "0"}, {"TX VFO", tx}}};
}

// "S 1 <vfo>" makes that VFO's slice transmit while this program's current VFO receives, as the
// radio's active slice. Where the VFO named is the current one, the other of VFOA and VFOB becomes
// the current, receiving one, so that the "F" that follows lands on it; with no other slice there
// is nothing to receive on, and it is refused. "S 0" has the receiver (the active slice) transmit;
// while split is off it changes nothing.
CatResult CatCommands::setSplitVfo(const std::string& split, const std::string& vfo) {
    if ((split != "0" && split != "1") || !isVfoWord(vfo)) {
        return {kInvalidParameter};
    }
    CatSplit& made = station_->split();
    if (split == "0") {
        if (made.read().on) {
            const auto receiver = station_->activeSlice();
            if (!receiver) {
                return {kNotAvailable};
            }
            receiver->setSliceTxEnabled(true);
            made.made(false, receiver);
        }
        transmitAsked_ = vfo;
        return {};
    }
    const auto transmitter = sliceOfVfo(vfo);
    if (!transmitter) {
        return {kNotAvailable};
    }
    const auto current = currentSlice();
    auto receiver = current;
    if (current == transmitter) {
        const auto a = station_->sliceWithLetter("A");
        const auto b = station_->sliceWithLetter("B");
        receiver = transmitter == a ? b : transmitter == b ? a : nullptr;
        if (!receiver) {
            return {kRejected};
        }
        currentAsked_ = partnerWord(vfo);
    }
    transmitter->setSliceTxEnabled(true);
    made.made(true, transmitter);
    station_->makeActive(receiver);
    chosen_ = receiver;
    transmitAsked_ = vfo;
    return {};
}

}  // namespace vm::cat
