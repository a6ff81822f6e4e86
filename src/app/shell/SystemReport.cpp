/*
 * Gathers the lines of a system report: the output of outside commands, each run with a time-out
 * and split into lines, and whether the ufw firewall is enabled according to its settings file. A
 * command that cannot start, or that prints text that is not UTF-8, yields one line naming the
 * command and the reason rather than failing the report.
 */
#include "app/shell/SystemReport.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Process.h"
#include "util/CommandOutput.h"

#include <cstring>
#include <sstream>

namespace vm {

// The first word is the program and the rest its arguments, so the command must hold at least the
// program's name.
std::vector<std::string> commandOutputLines(const std::vector<std::string>& command,
                                            double timeout) {
    // The words joined by single spaces ({"free", "-m"} gives "free -m") label any line that
    // reports a failure.
    std::string commandText;
    for (const auto& word : command) {
        commandText += (commandText.empty() ? "" : " ") + word;
    }
    const ProcessResult result =
        runProcess(command.front(), {command.begin() + 1, command.end()}, Seconds(timeout));
    if (!result.started) {
        return {commandText + ": " + std::strerror(result.spawnError)};
    }
    const auto text = commandOutputText(result, commandText);
    if (!text) {
        return {commandText + ": output is not UTF-8"};
    }
    std::vector<std::string> lines;
    std::istringstream stream(*text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> hardwareReportLines() {
    std::vector<std::string> lines;
    for (const auto& command :
         std::vector<std::vector<std::string>>{{"uname", "-a"}, {"lscpu"}, {"free", "-m"}}) {
        auto output = commandOutputLines(command, 10.0);
        lines.insert(lines.end(), output.begin(), output.end());
    }
    return lines;
}

std::string firewallLine(const std::string& ufwConfig) {
    bool on = false;
    constexpr std::size_t kMostBytes = 64 * 1024;  // a settings file of a few lines
    if (auto text = readWholeFile(ufwConfig, nullptr, kMostBytes)) {
        std::istringstream stream(*text);
        for (std::string line; std::getline(stream, line);) {
            if (line.starts_with("ENABLED=")) {
                // 8 is the length of "ENABLED="; a later ENABLED line overrides an earlier one,
                // and a missing or unreadable file reads as off.
                const std::string value = line.substr(8);
                on = value == "yes" || value == "\"yes\"";
            }
        }
    }
    return std::string("Firewall is ") + (on ? "ON" : "OFF");
}

std::vector<std::string> kernelModuleLines() {
    std::vector<std::string> lines{"lsmod kernel modules..."};
    auto output = commandOutputLines({"lsmod"}, 10.0);
    lines.insert(lines.end(), output.begin(), output.end());
    return lines;
}

}  // namespace vm
