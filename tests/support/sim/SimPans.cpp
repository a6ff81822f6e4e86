/*
 * Makes panadapters with their waterfalls for one client, and answers create, resize and remove
 * for them. answer tries the three command forms in turn. create takes the next ids from two
 * counters and records the pair in waterfalls_; set and remove both require that entry, so pans
 * made elsewhere fall through to the radio's other rules. create's description is returned as held
 * lines and a resize as immediate ones, leaving their order to the caller's hold.
 */
#include "support/sim/SimPans.h"

#include "support/sim/SimLines.h"

#include <cstdio>
#include <utility>

namespace vm::sim {

namespace {

// The pan a command names after `prefix` ("display pan remove 0x40000010"), and where the rest
// of the command starts.
std::optional<uint32_t> namedPan(const std::string& command, const char* prefix, int* rest) {
    unsigned pan = 0;
    int end = 0;
    // %n stores how many characters were read through the id without counting as a match, so a
    // result of 1 means both prefix and id were found.
    const std::string format = std::string(prefix) + " %x%n";
    if (std::sscanf(command.c_str(), format.c_str(), &pan, &end) != 1) {
        return std::nullopt;
    }
    *rest = end;
    return pan;
}

// The value of " <key>=<digits>" in a command, when it has one.
std::optional<int> pixels(const std::string& command, const std::string& key) {
    // The leading space keeps " x=" from matching inside " xpixels="; the digits are read right
    // after "=".
    const auto at = command.find(" " + key + "=");
    int value = 0;
    if (at == std::string::npos ||
        std::sscanf(command.c_str() + at + key.size() + 2, "%d", &value) != 1) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

SimPans::SimPans(std::string handle, uint32_t firstPan, uint32_t firstWaterfall)
    : handle_(std::move(handle)), nextPan_(firstPan), nextWaterfall_(firstWaterfall) {}

std::string SimPans::ours() const { return "client_handle=0x" + handle_; }

std::optional<SimPans::Answer> SimPans::answer(std::string_view text) {
    const std::string command(text);
    int rest = 0;
    if (command.starts_with("display panafall create")) {
        const uint32_t pan = nextPan_++;
        const uint32_t waterfall = nextWaterfall_++;
        waterfalls_[pan] = waterfall;
        // A size missing from the command defaults to 100 pixels.
        const std::string size = "x_pixels=" + std::to_string(pixels(command, "x").value_or(100)) +
                                 " y_pixels=" + std::to_string(pixels(command, "y").value_or(100));
        return Answer{
            .replyData = streamIdText(pan) + "," + streamIdText(waterfall),
            .now = {},
            .held = {panStatus(pan,
                               "center=7.100000 bandwidth=0.200000 band=40 min_dbm=-130.00 "
                               "max_dbm=-40.00 fps=25 average=40 " +
                                   size + " waterfall=" + streamIdText(waterfall) + " " + ours()),
                     waterfallStatus(waterfall,
                                     "line_duration=80 color_gain=50 auto_black=1 "
                                     "black_level=20 " +
                                         ours())}};
    }
    if (const auto pan = namedPan(command, "display panafall set", &rest);
        pan && waterfalls_.contains(*pan)) {
        const auto x = pixels(command, "xpixels");
        const auto y = pixels(command, "ypixels");
        // A resize lacking either size is not answered here.
        if (!x || !y) {
            return std::nullopt;
        }
        return Answer{.replyData = std::nullopt,
                      .now = {panStatus(*pan, "x_pixels=" + std::to_string(*x) +
                                                  " y_pixels=" + std::to_string(*y))},
                      .held = {}};
    }
    if (const auto pan = namedPan(command, "display pan remove", &rest);
        pan && waterfalls_.contains(*pan) && std::size_t(rest) == command.size()) {
        // The waterfall is read before the pan is erased, and is reported removed first, matching
        // removalStatus.
        const uint32_t waterfall = waterfalls_[*pan];
        waterfalls_.erase(*pan);
        return Answer{.replyData = std::nullopt,
                      .now = {displayRemovedStatus("waterfall", waterfall),
                              displayRemovedStatus("pan", *pan)},
                      .held = {}};
    }
    return std::nullopt;
}

}  // namespace vm::sim
