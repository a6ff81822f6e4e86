#pragma once
// One command line of the rigctld network protocol, read: its command in the short form ("F") or
// the long one ("\set_freq"), its arguments, and the answer form the client asked for. A line
// that starts with "+" asks for the extended answer with a line feed after each record; one that
// starts with ";", "|" or "," for the extended answer on one line with that separator.
//
// The commands are those the server answers; every other word reads as `unknown` and is answered
// with the protocol's "not implemented" report.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vm::cat {

enum class CatVerb {
    getFreq,
    setFreq,
    getMode,
    setMode,
    getVfo,
    setVfo,
    getPtt,
    setPtt,
    getSplitVfo,
    setSplitVfo,
    getSplitFreq,
    setSplitFreq,
    getSplitMode,
    setSplitMode,
    getLevel,
    setLevel,
    checkVfo,
    dumpState,
    getPowerStat,
    getLockMode,
    getVfoInfo,
    getRigInfo,
    getVfoList,
    getModes,
    getClock,
    getRit,
    getFunc,
    getAnt,
    quit,
    unknown,
};

struct CatRequest {
    CatVerb verb = CatVerb::unknown;
    // The long name the extended answer starts with ("set_freq"); empty for `unknown`.
    std::string_view name;
    std::vector<std::string> args;
    // The extended answer's record separator; none for the plain answer.
    std::optional<char> separator;
    // The arguments are as many as the command takes.
    bool argumentsFit = true;
};

// Reads a line the line reader accepted (no control characters, no line ending).
CatRequest readRequest(std::string_view line);

}  // namespace vm::cat
