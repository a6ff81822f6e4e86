#include "cat/CatDumpState.h"

#include "app/control/BandNames.h"
#include "cat/CatModes.h"
#include "radio/Xvtr.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace vm::cat {

namespace {

// The protocol's VFO bits: VFOA and VFOB.
constexpr unsigned kVfos = 0x3;
// Transmit power, milliwatts.
constexpr int kLowestPower = 1000;
constexpr int kHighestPower = 100000;
// The protocol's level bits: AF, RFPOWER and STRENGTH.
constexpr std::uint64_t kLevelAf = 1u << 3;
constexpr std::uint64_t kLevelRfPower = 1u << 12;
constexpr std::uint64_t kLevelStrength = 1u << 30;
// Frequency and mode can be read for a VFO other than the current one, so that the client never
// switches the radio's active slice to read the other one.
constexpr unsigned kTargetableFreqAndMode = 0x3;
// Transmit is keyed by command.
constexpr unsigned kPttByCommand = 0x1;

// Each mode group's usual passband, Hz.
constexpr std::pair<std::string_view, int> kPassbands[] = {
    {"USB", 2700}, {"LSB", 2700},  {"PKTUSB", 3000}, {"PKTLSB", 3000}, {"CW", 500},   {"CWR", 500},
    {"RTTY", 500}, {"RTTYR", 500}, {"AM", 6000},     {"SAM", 6000},    {"FM", 12000},
};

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

std::string dumpState(const std::vector<std::shared_ptr<Xvtr>>& transverters) {
    const std::uint64_t modes = modeBits();
    const auto frequencyRanges = ranges(transverters);
    std::string out = "1\n2\n0\n";  // protocol version, rig model (the network rig), ITU region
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
    for (const auto& [word, width] : kPassbands) {
        out += fmt::format("{:#x} {}\n", modeBit(word), width);
    }
    out += "0 0\n";
    out += "0\n0\n0\n0\n";  // largest RIT, XIT and IF shift; announcements
    out += "0 \n0 \n";      // preamplifiers, attenuators: none
    out += fmt::format("0x0\n0x0\n{:#x}\n{:#x}\n0x0\n0x0\n",
                       kLevelAf | kLevelRfPower | kLevelStrength, kLevelAf | kLevelRfPower);
    out += fmt::format("vfo_ops=0x0\nptt_type={:#x}\ntargetable_vfo={:#x}\n", kPttByCommand,
                       kTargetableFreqAndMode);
    out += "has_set_vfo=1\nhas_get_vfo=1\nhas_set_freq=1\nhas_get_freq=1\ndone\n";
    return out;
}

}  // namespace vm::cat
