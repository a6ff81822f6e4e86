#pragma once
// The text lines of the command session, as the simulated radio reads and writes them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vm::sim {

struct CommandLine {
    std::optional<uint32_t> seq;  // none when the line is not "c<decimal>|..."
    std::string text;             // the command; the whole line when it does not parse
};

// The words of a command, split at white space.
std::vector<std::string> words(std::string_view text);
// A word read as a whole decimal number; none when it is anything else.
std::optional<int> wholeNumber(std::string_view word);

// Reads "c<seq>|<command>" (the line feed already removed).
CommandLine parseCommandLine(std::string_view line);

std::string replyLine(uint32_t seq, std::string_view code,
                      std::string_view data);                            // R<seq>|code|data
std::string statusLine(std::string_view handle, std::string_view text);  // S<handle>|text
std::string messageLine(std::string_view code, std::string_view text);   // M<code>|text

// Status texts of the radio's objects, to send with SimRadio::sendStatus().
std::string sliceStatus(int slice, std::string_view pairs);  // "slice <n> <pairs>"
// "<type> <id> <pairs>": the status of the radio's other objects ("tnf 3 freq=14.1",
// "client 0x1A2B3C4D connected station=Shack").
std::string objectStatus(std::string_view type, std::string_view id, std::string_view pairs);
// A transverter the radio knows, valid and transmitting: "xvtr <key> name=<name> rf_freq=<rf>
// if_freq=<if> ... in_use=1", the frequencies in MHz as given.
std::string transverterStatus(int key, std::string_view name, std::string_view rfMhz,
                              std::string_view ifMhz);

// A meter as the radio defines it; the values are written as given.
struct MeterDefinition {
    int number = 0;
    std::string source = "SLC";  // "COD-", "TX-", "SLC", "RAD", "AMP"
    int sliceNum = 0;
    std::string name{};  // the short name
    std::string low = "-150.0";
    std::string high = "20.0";
    std::string description{};
    std::string unit = "dBm";
    int fps = 10;
};
// "meter <n>.src=SLC#<n>.num=0#<n>.nam=LEVEL#...#", every record closed by "#".
std::string meterStatus(const MeterDefinition& meter);
std::string meterRemovedStatus(int number);  // "meter <n> removed"

// "display pan <id> <pairs>" and "display waterfall <id> <pairs>", the id written "0x%08X".
std::string panStatus(uint32_t streamId, std::string_view pairs);
std::string waterfallStatus(uint32_t streamId, std::string_view pairs);
// "display <kind> <id> removed", kind "pan" or "waterfall".
std::string displayRemovedStatus(std::string_view kind, uint32_t streamId);
// "0x%08X".
std::string streamIdText(uint32_t streamId);

// The panadapters (from 0x40000000) with their waterfalls (from 0x42000000), and slice A on the
// first, that a client finds on binding as a radio gives them from its saved state: `pans` of them
// centred on `mhz` ("14.074000"), as the client of `handle` ("1A2B3C4D") owns them.
inline constexpr uint32_t kFirstStationPan = 0x40000000;
inline constexpr uint32_t kFirstStationWaterfall = 0x42000000;
std::vector<std::string> stationStatus(std::string_view handle, std::string_view mhz, int pans);
// What the radio answers, by status, to "slice remove <n>" and to "display pan remove <id>" of a
// station's panadapter (its waterfall goes with it): the lines a client leaving waits for. None
// for any other command.
std::vector<std::string> removalStatus(std::string_view command);

}  // namespace vm::sim
