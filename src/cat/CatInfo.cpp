// What the radio is: one VFO's state at once, the whole rig in one text (with its checksum), and
// the modes it offers with their usual passbands.
#include "cat/CatCommands.h"

#include "cat/CatModes.h"
#include "cat/CatStation.h"
#include "objects/Slice.h"
#include "radio/RadioInstance.h"
#include "radio/RadioState.h"
#include "util/SharedFunctions.h"

#include <fmt/format.h>
#include <zlib.h>

#include <cstdlib>

namespace vm::cat {

namespace {

struct VfoState {
    std::string frequency;
    std::string mode;
    std::string width;
};

// A slice's frequency, mode word and passband; the mode "None" for one without a word.
VfoState vfoState(const Slice& slice) {
    const std::string_view word = wordForRadioMode(slice.sliceMode().value_or(""));
    const std::int64_t width =
        std::llabs(slice.sliceFilterHi().value_or(0) - slice.sliceFilterLo().value_or(0));
    return {std::to_string(slice.formatSliceFrequencyAsNumber()),
            word.empty() ? "None" : std::string(word), std::to_string(width)};
}

// A passband as the protocol writes it: "500.0 Hz", "2.7000 kHz".
std::string passbandText(std::int64_t hertz) {
    if (hertz >= 1000) {
        return fmt::format("{:.4f} kHz", double(hertz) / 1000.0);
    }
    return fmt::format("{:.1f} Hz", double(hertz));
}

}  // namespace

CatResult CatCommands::getVfoInfo(const std::string& vfo) const {
    if (!isVfoWord(vfo)) {
        return {kInvalidParameter};
    }
    const auto slice = sliceOfVfo(vfo);
    if (!slice) {
        return {kNotAvailable};
    }
    const VfoState state = vfoState(*slice);
    const CatResult split = getSplitVfo();
    return {kOk,
            {{"Freq", state.frequency},
             {"Mode", state.mode},
             {"Width", state.width},
             {"Split", split.values.front().value},
             {"SatMode", "0"}}};
}

// "VFO=Main ..." for slice A and "VFO=Sub ..." for slice B (where they exist), split, the radio's
// model, this program and its version, and the CRC-32 of those lines; then an empty line.
CatResult CatCommands::getRigInfo() const {
    const auto radio = station_->radio();
    const auto active = station_->activeSlice();
    std::string text;
    for (const auto& [letter, name] : {std::pair{"A", "Main"}, std::pair{"B", "Sub"}}) {
        const auto slice = station_->sliceWithLetter(letter);
        if (!slice) {
            continue;
        }
        const VfoState state = vfoState(*slice);
        text += fmt::format("VFO={} Freq={} Mode={} Width={} RX={} TX={}\n", name, state.frequency,
                            state.mode, state.width, int(slice == active),
                            int(slice->sliceTxEnabled().value_or(false)));
    }
    const auto instance = radio ? radio->radioInstance() : nullptr;
    text +=
        fmt::format("Split={} SatMode=0\nRig={}\nApp=velmoraSDR\nVersion={}\n",
                    getSplitVfo().values.front().value,
                    instance ? instance->model.value_or("") : std::string(), bundleVersionString());
    const auto crc = ::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.data()),
                             uInt(text.size()));
    text += fmt::format("CRC={:#x}\n", crc);
    return {kOk, {{"", std::move(text), true}}};
}

std::vector<std::string_view> CatCommands::offeredModes() const {
    std::vector<std::vector<std::string>> lists;
    for (const char* letter : {"A", "B", "C", "D", "E", "F", "G", "H"}) {
        const auto slice = station_->sliceWithLetter(letter);
        if (const auto list = slice ? slice->modeList() : std::nullopt) {
            lists.push_back(*list);
        }
    }
    return modeWords(lists);
}

// The mode words offered, then each with its usual passband (no narrow or wide one).
CatResult CatCommands::getModes() const {
    std::string modes;
    std::string bandwidths = "Bandwidths:";
    for (const std::string_view word : offeredModes()) {
        modes += fmt::format("{}{}", modes.empty() ? "" : " ", word);
        bandwidths += fmt::format("\n\t{}\tNormal: {},\tNarrow: 0.0 Hz,\tWide: 0.0 Hz", word,
                                  passbandText(usualPassband(word)));
    }
    return {kOk, {{"Modes", std::move(modes), true}, {"", std::move(bandwidths), true}}};
}

}  // namespace vm::cat
