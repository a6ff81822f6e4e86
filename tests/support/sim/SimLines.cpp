/*
 * Builds and reads the text lines of the simulated radio's command session. parseCommandLine
 * splits an incoming "c<seq>|<command>" line, and words and wholeNumber break the command up for
 * the other answerers. The remaining functions compose reply, status and message lines, and the
 * status texts of slices, meters, transverters, panadapters and waterfalls. No state is kept.
 * stationStatus and removalStatus share the fixed first station pan and waterfall ids, so the
 * removals recognised match the station described.
 */
#include "support/sim/SimLines.h"

#include <cstdio>

#include <charconv>
#include <sstream>

namespace vm::sim {

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::istringstream stream{std::string(text)};
    for (std::string word; stream >> word;) {
        out.push_back(word);
    }
    return out;
}

std::optional<int> wholeNumber(std::string_view word) {
    int value = 0;
    // from_chars takes a leading minus but no plus or spaces, and the end check rejects trailing
    // characters: "-3" gives -3, while "3a", "" and values outside int give none.
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

CommandLine parseCommandLine(std::string_view line) {
    const size_t bar = line.find('|');
    // Needs at least "c", one digit and the bar; bar == 1 is "c|" with no digits. A failing line
    // keeps its whole text.
    if (line.size() < 3 || line[0] != 'c' || bar == std::string_view::npos || bar == 1) {
        return {std::nullopt, std::string(line)};
    }
    uint32_t seq = 0;
    const char* first = line.data() + 1;
    const char* last = line.data() + bar;
    const auto [end, ec] = std::from_chars(first, last, seq);
    // The digits must reach exactly to the bar and fit uint32_t: "c12|slice list" gives 12 and
    // "slice list", while "c1x|..." gives no sequence.
    if (ec != std::errc() || end != last) {
        return {std::nullopt, std::string(line)};
    }
    return {seq, std::string(line.substr(bar + 1))};
}

std::string replyLine(uint32_t seq, std::string_view code, std::string_view data) {
    return "R" + std::to_string(seq) + "|" + std::string(code) + "|" + std::string(data);
}

std::string statusLine(std::string_view handle, std::string_view text) {
    return "S" + std::string(handle) + "|" + std::string(text);
}

std::string messageLine(std::string_view code, std::string_view text) {
    return "M" + std::string(code) + "|" + std::string(text);
}

std::string sliceStatus(int slice, std::string_view pairs) {
    return "slice " + std::to_string(slice) + " " + std::string(pairs);
}

std::string objectStatus(std::string_view type, std::string_view id, std::string_view pairs) {
    return std::string(type) + " " + std::string(id) + " " + std::string(pairs);
}

std::string transverterStatus(int key, std::string_view name, std::string_view rfMhz,
                              std::string_view ifMhz) {
    return objectStatus("xvtr", std::to_string(key),
                        "name=" + std::string(name) + " rf_freq=" + std::string(rfMhz) +
                            " if_freq=" + std::string(ifMhz) +
                            " lo_error=0 max_power=10.0 rx_gain=0 rx_only=0 is_valid=1 "
                            "preferred=0 two_meter_int=0 order=" +
                            std::to_string(key) + " in_use=1");
}

std::string meterStatus(const MeterDefinition& meter) {
    const std::string n = std::to_string(meter.number);
    std::string text = "meter ";
    // Each record is "<n>.<key>=<value>#", so meter 7's text starts "meter 7.src=SLC#7.num=0#" and
    // ends with "#".
    const auto record = [&](std::string_view key, const std::string& value) {
        text += n + "." + std::string(key) + "=" + value + "#";
    };
    record("src", meter.source);
    record("num", std::to_string(meter.sliceNum));
    record("nam", meter.name);
    record("low", meter.low);
    record("hi", meter.high);
    record("desc", meter.description);
    record("unit", meter.unit);
    record("fps", std::to_string(meter.fps));
    return text;
}

std::string meterRemovedStatus(int number) {
    return "meter " + std::to_string(number) + " removed";
}

std::string streamIdText(uint32_t streamId) {
    char text[16];
    // Ten characters plus the terminator fit the buffer: 0x2a becomes "0x0000002A".
    std::snprintf(text, sizeof text, "0x%08X", streamId);
    return text;
}

std::string panStatus(uint32_t streamId, std::string_view pairs) {
    return "display pan " + streamIdText(streamId) + " " + std::string(pairs);
}

std::string waterfallStatus(uint32_t streamId, std::string_view pairs) {
    return "display waterfall " + streamIdText(streamId) + " " + std::string(pairs);
}

std::string displayRemovedStatus(std::string_view kind, uint32_t streamId) {
    return "display " + std::string(kind) + " " + streamIdText(streamId) + " removed";
}

std::vector<std::string> stationStatus(std::string_view handle, std::string_view mhz, int pans) {
    const std::string ours = "client_handle=0x" + std::string(handle);
    const std::string centre(mhz);
    std::vector<std::string> lines;
    // Pan n pairs with waterfall n at the same offset. With pans = 2 the lines are pan 0x40000000,
    // waterfall 0x42000000, pan 0x40000001, waterfall 0x42000001, then slice 0, placed on the
    // first pan. With pans of zero or less, only the slice line is produced.
    for (int n = 0; n < pans; ++n) {
        const uint32_t pan = kFirstStationPan + uint32_t(n);
        const uint32_t waterfall = kFirstStationWaterfall + uint32_t(n);
        lines.push_back(panStatus(pan, "center=" + centre +
                                           " bandwidth=0.200000 min_dbm=-130.00 max_dbm=-40.00 "
                                           "fps=25 average=40 waterfall=" +
                                           streamIdText(waterfall) + " " + ours));
        lines.push_back(
            waterfallStatus(waterfall, "line_duration=80 color_gain=60 auto_black=1 " + ours));
    }
    lines.push_back(sliceStatus(0, "in_use=1 RF_frequency=" + centre +
                                       " mode=USB mode_list=LSB,USB,CW,AM,FM,DIGU,DIGL,RTTY "
                                       "filter_lo=100 filter_hi=2900 active=1 tx=1 "
                                       "audio_level=50 rxant=ANT1 txant=ANT1 pan=" +
                                       streamIdText(kFirstStationPan) + " index_letter=A " + ours));
    return lines;
}

std::vector<std::string> removalStatus(std::string_view command) {
    const std::string text(command);
    int slice = 0;
    unsigned pan = 0;
    char end = 0;
    // %c only fills when something follows the number, so a count of exactly 1 means the command
    // ends there: "slice remove 3" matches, while "slice remove 3 x" scans 2 and does not.
    if (std::sscanf(text.c_str(), "slice remove %d%c", &slice, &end) == 1 && slice >= 0) {
        return {sliceStatus(slice, "in_use=0")};
    }
    // %x accepts a "0x" prefix, and only the four station pans count. The waterfall is found by
    // the pan's offset, so "display pan remove 0x40000002" reports waterfall 0x42000002 and then
    // the pan.
    if (std::sscanf(text.c_str(), "display pan remove %x%c", &pan, &end) == 1 &&
        pan >= kFirstStationPan && pan < kFirstStationPan + 4) {
        return {
            displayRemovedStatus("waterfall", kFirstStationWaterfall + (pan - kFirstStationPan)),
            displayRemovedStatus("pan", pan)};
    }
    return {};
}

}  // namespace vm::sim
