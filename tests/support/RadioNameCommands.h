#pragma once
// The name and call sign commands a radio was given ("radio name ...", "radio callsign ..."), in
// order, as its log lines tell them while `log` listened: for tests of a radio without a
// connection, whose commands go nowhere else.
#include "support/LogCapture.h"

#include <string>
#include <string_view>
#include <vector>

namespace vm::test {

inline std::vector<std::string> radioNameCommands(const LogCapture& log) {
    std::vector<std::string> out;
    for (const std::string& line : log.lines()) {
        for (const char* prefix : {"cmdSetRadioName:cmd:[", "cmdSetRadioCallSign:cmd:["}) {
            if (const auto at = line.find(prefix); at != std::string::npos) {
                const std::size_t start = at + std::string_view(prefix).size();
                out.push_back(line.substr(start, line.rfind(']') - start));
            }
        }
    }
    return out;
}

}  // namespace vm::test
