/*
 * Builds the text of one answer from the parsed request and its result: the plain form when the
 * request had no separator or no long name, else the extended form.
 */
#include "cat/CatAnswer.h"

#include <fmt/format.h>

namespace vm::cat {

std::string formatAnswer(const CatRequest& request, const CatResult& result) {
    const bool ok = result.code == kOk;
    if (!request.separator || request.name.empty()) {
        // A failure, or a success with no values such as a set command, answers only the report,
        // e.g. "RPRT -4\n".
        if (!ok || result.values.empty()) {
            return fmt::format("RPRT {}\n", result.code);
        }
        std::string out;
        for (const CatValue& v : result.values) {
            out += v.value;
            out += '\n';
        }
        if (result.plainReport) {
            out += "RPRT 0\n";
        }
        return out;
    }
    const char separator = *request.separator;
    std::string out(request.name);
    out += ':';
    for (const std::string& arg : request.args) {
        out += ' ';
        out += arg;
    }
    out += separator;
    // Values are left out unless the code is kOk: a refused set_mode with ';' answers "set_mode:
    // USB 2400;RPRT -1\n".
    if (ok) {
        for (const CatValue& v : result.values) {
            if (!v.key.empty()) {
                out += v.key;
                out += ": ";
            }
            out += v.value;
            out += v.endsLine ? '\n' : separator;
        }
    }
    out += fmt::format("RPRT {}\n", result.code);
    return out;
}

}  // namespace vm::cat
