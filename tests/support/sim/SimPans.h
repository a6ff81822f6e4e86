#pragma once
// The panadapters the simulated radio makes for a client that asks for them
// (SimRadio::answerPanafallCommands), answered as a radio answers:
//
//   "display panafall create x=<w> y=<h>"   the reply names the next pan and its waterfall
//                                            ("0x40000010,0x42000010"); the pair's description
//                                            follows by status, held back as the test asks:
//                                            "display pan <id> center=7.100000 bandwidth=0.200000
//                                            band=40 ... waterfall=<wf> client_handle=0x<handle>"
//                                            and "display waterfall <wf> ... client_handle=..."
//   "display panafall set <id> xpixels=<w> ypixels=<h>"
//                                            the pan's new size at once, as its own line
//                                            ("display pan <id> x_pixels=<w> y_pixels=<h>"), which
//                                            describes nothing else: it comes before the
//                                            description when that is held long enough
//   "display pan remove <id>"                "display waterfall <wf> removed", "display pan <id>
//                                            removed"
//
// Only the pans made here are answered; other commands are left to the radio's other rules.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vm::sim {

class SimPans {
public:
    // Pans are numbered from `firstPan`, their waterfalls from `firstWaterfall`, owned by the
    // client of `handle` ("1A2B3C4D").
    SimPans(std::string handle, uint32_t firstPan, uint32_t firstWaterfall);

    struct Answer {
        std::optional<std::string> replyData;  // the reply's data; none: the usual reply
        std::vector<std::string> now;          // status texts sent with the reply
        std::vector<std::string> held;         // status texts sent after the hold
    };
    // Nothing for a command these pans do not answer.
    std::optional<Answer> answer(std::string_view command);

private:
    std::string ours() const;

    const std::string handle_;
    uint32_t nextPan_;
    uint32_t nextWaterfall_;
    std::map<uint32_t, uint32_t> waterfalls_;  // of each pan made and not removed
};

}  // namespace vm::sim
