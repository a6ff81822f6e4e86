/*
 * Turns a connection state number into its name and a session's length into a day count with
 * hours, minutes and seconds, for the connection's log lines.
 */
#include "session/ConnectionTexts.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace vm {

std::string connectionStateText(std::uint32_t state) {
    static const std::array<const char*, 10> kTexts{"disconnected",
                                                    "connecting",
                                                    "connected",
                                                    "secured",
                                                    "connected as gui",
                                                    "disconnecting",
                                                    "connect failed",
                                                    "timed out",
                                                    "too many gui clients",
                                                    "disconnected by remote peer"};
    // The state indexes the table directly. Any value of 10 or more gives "unknown".
    return state < kTexts.size() ? kTexts[state] : "unknown";
}

std::string elapsedTimeString(std::chrono::seconds elapsed) {
    // A negative count is clamped to 0.
    const long long total = std::max<long long>(elapsed.count(), 0);
    const long long days = total / 86400;
    // For example, 90061 seconds is 86400 + 3600 + 60 + 1, which gives "1 day, 01:01:01".
    return fmt::format("{} {}, {:02}:{:02}:{:02}", days, days == 1 ? "day" : "days",
                       total % 86400 / 3600, total % 3600 / 60, total % 60);
}

}  // namespace vm
