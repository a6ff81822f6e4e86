#include "cat/CatDumpState.h"

#include "cat/CatModes.h"
#include "lookups/BandNames.h"
#include "radio/Xvtr.h"
#include "util/SharedFunctions.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace vm::cat {

namespace {

// The rig model announced: the network rig.
constexpr int kRigModel = 2;
// The protocol's VFO bits: VFOA and VFOB.
constexpr unsigned kVfos = 0x3;
// Transmit power, milliwatts.
constexpr int kLowestPower = 1000;
constexpr int kHighestPower = 100000;
// The protocol's level bits: AF, RFPOWER and STRENGTH.
constexpr std::uint64_t kLevelAf = 1u << 3;
constexpr std::uint64_t kLevelRfPower = 1u << 12;
constexpr std::uint64_t kLevelSwr = 1u << 28;
constexpr std::uint64_t kLevelAlc = 1u << 29;
constexpr std::uint64_t kLevelStrength = 1u << 30;
// Nothing is read or set for a VFO other than the current one. hamlib 4.5's client reads another
// VFO of a rig that says it may with a plain "f" (the split frequency too, while split is on),
// which answers the current VFO; of one that says it may not, it names the other VFO with "V",
// reads, and names the current one again, which CatCommands answers without moving the radio's
// active slice.
constexpr unsigned kTargetableNone = 0x0;
// Transmit is keyed by command.
constexpr unsigned kPttByCommand = 0x1;

// Ranges in hertz: the radio's own, then each valid transverter's, whose intermediate frequency
// stays in the radio's own range.
std::vector<std::pair<double, double>> ranges(const std::vector<std::shared_ptr<Xvtr>>& xvtrs) {
    constexpr double kHertz = 1e6;
    std::vector<std::pair<double, double>> out{
        {lookups::kLowestHfMHz * kHertz, lookups::kHighestHfMHz * kHertz}};
    for (const auto& xvtr : xvtrs) {
        if (!xvtr || !xvtr->rf_freq || !xvtr->if_freq || xvtr->is_valid.value_or(1) == 0) {
            continue;
        }
        const double offset = *xvtr->rf_freq - *xvtr->if_freq;
        const double low = std::max(*xvtr->rf_freq, lookups::kLowestHfMHz + offset);
        const double high = lookups::kHighestHfMHz + offset;
        if (low < high) {
            out.emplace_back(low * kHertz, high * kHertz);
        }
    }
    return out;
}

}  // namespace

std::string dumpState(const std::vector<std::shared_ptr<Xvtr>>& transverters,
                      const std::vector<std::string_view>& words) {
    const std::uint64_t modes = modeBits(words);
    const auto frequencyRanges = ranges(transverters);
    // Protocol version, rig model, ITU region.
    std::string out = fmt::format("1\n{}\n0\n", kRigModel);
    for (const auto& [low, high] : frequencyRanges) {
        out += fmt::format("{:.6f} {:.6f} {:#x} -1 -1 {:#x} 0x0\n", low, high, modes, kVfos);
    }
    out += "0 0 0 0 0 0 0\n";
    for (const auto& [low, high] : frequencyRanges) {
        out += fmt::format("{:.6f} {:.6f} {:#x} {} {} {:#x} 0x0\n", low, high, modes, kLowestPower,
                           kHighestPower, kVfos);
    }
    out += "0 0 0 0 0 0 0\n";
    out += fmt::format("{:#x} 1\n0 0\n", modes);  // tuning steps
    for (const std::string_view word : words) {
        out += fmt::format("{:#x} {}\n", modeBit(word), usualPassband(word));
    }
    out += "0 0\n";
    out += "0\n0\n0\n0\n";  // largest RIT, XIT and IF shift; announcements
    out += "0 \n0 \n";      // preamplifiers, attenuators: none
    out += fmt::format("0x0\n0x0\n{:#x}\n{:#x}\n0x0\n0x0\n",
                       kLevelAf | kLevelRfPower | kLevelSwr | kLevelAlc | kLevelStrength,
                       kLevelAf | kLevelRfPower);
    out += fmt::format("vfo_ops=0x0\nptt_type={:#x}\ntargetable_vfo={:#x}\n", kPttByCommand,
                       kTargetableNone);
    out += "has_set_vfo=1\nhas_get_vfo=1\nhas_set_freq=1\nhas_get_freq=1\n";
    // No configuration or power conversion commands, the client's own time-out, this server's
    // rig model and version. No AGC levels, CTCSS tones or DCS codes are offered: their records
    // are left out, as the client library takes an empty list for a malformed record.
    out += "has_set_conf=0\nhas_get_conf=0\nhas_power2mW=0\nhas_mW2power=0\ntimeout=0\n";
    out += fmt::format("rig_model={}\nrigctld_version=velmoraSDR {}\n", kRigModel,
                       bundleVersionString());
    out += "done\n";
    return out;
}

}  // namespace vm::cat
