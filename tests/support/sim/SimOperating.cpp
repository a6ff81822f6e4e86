/*
 * Answers commands that operate the simulated radio with the status texts of its new state,
 * keeping only the slice count and the DAX transmit flag between calls. answer handles transmit,
 * sub and xmit itself and hands slice commands to answerSlice.
 */
#include "support/sim/SimOperating.h"

#include "support/sim/SimLines.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace vm::sim {

std::vector<std::string> SimOperating::answer(std::string_view command) {
    const std::vector<std::string> w = words(command);
    if (w.size() >= 3 && w[0] == "slice") {
        return answerSlice(w);
    }
    if (w.size() == 3 && w[0] == "transmit" && w[1] == "set" &&
        (w[2] == "dax=0" || w[2] == "dax=1")) {
        dax_ = w[2] == "dax=1";
        return {"transmit " + w[2]};
    }
    if (command == "sub tx all") {
        return {std::string("transmit dax=") + (dax_ ? "1" : "0")};
    }
    if (command == "xmit 1" || command == "xmit 0") {
        return {std::string("interlock state=") + (command == "xmit 1" ? "TRANSMITTING" : "READY")};
    }
    return {};
}

std::vector<std::string> SimOperating::answerSlice(const std::vector<std::string>& w) {
    const std::optional<int> slice = wholeNumber(w[2]);
    if (!slice || *slice < 0 || *slice >= slices_) {
        return {};
    }
    if (w[1] == "tune" && w.size() == 4) {
        char* end = nullptr;
        const double mhz = std::strtod(w[3].c_str(), &end);
        // strtod must consume the whole word and give a positive value, which also refuses NaN;
        // "14.074" becomes "RF_frequency=14.074000".
        if (*end != '\0' || !(mhz > 0)) {
            return {};
        }
        char frequency[40];
        std::snprintf(frequency, sizeof frequency, "RF_frequency=%.6f", mhz);
        return {sliceStatus(*slice, frequency)};
    }
    if (w[1] != "set") {
        return {};
    }
    std::vector<std::string> lines;
    for (std::size_t i = 3; i < w.size(); ++i) {
        if (w[i].starts_with("mode=")) {
            lines.push_back(sliceStatus(*slice, w[i]));
        }
        // tx=1 or active=1 reports every slice in order: with three slices, "slice set 1 tx=1"
        // gives 0 tx=0, 1 tx=1, 2 tx=0. tx=0 and other keys add nothing.
        for (const std::string key : {"tx", "active"}) {
            if (w[i] != key + "=1") {
                continue;
            }
            for (int other = 0; other < slices_; ++other) {
                lines.push_back(sliceStatus(other, key + (other == *slice ? "=1" : "=0")));
            }
        }
    }
    return lines;
}

}  // namespace vm::sim
