/*
 * Bytes gather in line_ across calls to read, which passes each line feed to endLine; skipping_
 * keeps an over-long line's refusal across reads, so the line feed that finally ends it adds
 * nothing more.
 */
#include "cat/CatLineReader.h"

#include <algorithm>

namespace vm::cat {

namespace {

bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

}  // namespace

std::vector<CatLine> CatLineReader::read(std::string_view bytes) {
    std::vector<CatLine> lines;
    for (const char c : bytes) {
        if (c == '\n') {
            endLine(lines);
            continue;
        }
        if (skipping_) {
            continue;
        }
        // Checked before the byte is stored, so a 512-byte line is kept and the 513th byte brings
        // the refusal.
        if (line_.size() == kLongestLine) {
            lines.push_back({{}, true});
            line_.clear();
            skipping_ = true;
            continue;
        }
        line_.push_back(c);
    }
    return lines;
}

void CatLineReader::endLine(std::vector<CatLine>& lines) {
    if (skipping_) {
        skipping_ = false;
        return;
    }
    // Only one trailing carriage return is removed; any other one is a control character and
    // refuses the line.
    if (!line_.empty() && line_.back() == '\r') {
        line_.pop_back();
    }
    if (std::any_of(line_.begin(), line_.end(), isControl)) {
        lines.push_back({{}, true});
    } else if (!line_.empty()) {
        lines.push_back({std::move(line_), false});
    }
    line_.clear();
}

}  // namespace vm::cat
