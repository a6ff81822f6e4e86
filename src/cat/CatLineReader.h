#pragma once
// The receive side of one CAT client: bytes arrive in reads of any size and become lines, one
// command each. A line ends with a line feed (a carriage return just before it belongs to the
// ending). Lines are bounded: a line that grows past kLongestLine is refused as soon as it does,
// and the rest of it, up to its line feed, is dropped unread, so a client that never sends a line
// feed costs no more than the bound. A line holding any other control character (NUL, tab,
// escape, DEL...) is refused whole. Empty lines are skipped.
//
// Threads: a reader belongs to one client and is used by that client's queue alone.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vm::cat {

struct CatLine {
    std::string text;      // without its ending; empty for a refused line
    bool refused = false;  // too long, or a control character in it

    bool operator==(const CatLine&) const = default;
};

class CatLineReader {
public:
    static constexpr std::size_t kLongestLine = 512;

    // The lines these bytes complete (and the refusal of a line that just passed the bound), in
    // order.
    std::vector<CatLine> read(std::string_view bytes);

    // The bytes of the unfinished line kept so far.
    std::size_t pending() const { return line_.size(); }

private:
    void endLine(std::vector<CatLine>& lines);

    std::string line_;
    bool skipping_ = false;  // dropping the rest of a line already refused as too long
};

}  // namespace vm::cat
