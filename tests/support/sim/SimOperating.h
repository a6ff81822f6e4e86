#pragma once
// What the simulated radio reports of the commands that operate it, as a radio does, when asked to
// (SimRadio::answerOperatingCommands): each such command is answered, after its reply, by the
// status lines a radio sends for its new state.
//
//   "slice tune <n> <MHz>"        "slice <n> RF_frequency=<MHz>" (six decimals)
//   "slice set <n> mode=<mode>"   "slice <n> mode=<mode>"
//   "slice set <n> tx=1"          "slice <k> tx=0" for every other slice and "slice <n> tx=1",
//                                 in slice order: the radio has one transmitter
//   "slice set <n> active=1"      the same with "active": one slice is active
//   "transmit set dax=<0|1>"      "transmit dax=<0|1>"
//   "sub tx all"                  "transmit dax=<0|1>": the transmit audio source as the radio
//                                 keeps it, from one session to the next
//   "xmit 1", "xmit 0"            "interlock state=TRANSMITTING", "interlock state=READY"
//
// Slices are numbered from 0 to `slices` - 1; a command for another is answered by nothing.
#include <string>
#include <string_view>
#include <vector>

namespace vm::sim {

class SimOperating {
public:
    explicit SimOperating(int slices) : slices_(slices) {}
    // The status texts (the part after "S<handle>|") that answer the command; none for a command
    // not listed above.
    std::vector<std::string> answer(std::string_view command);
    // The radio's transmit audio source: DAX (true) or the microphone.
    bool transmitsFromDax() const { return dax_; }

private:
    std::vector<std::string> answerSlice(const std::vector<std::string>& words);

    int slices_;
    bool dax_ = false;
};

}  // namespace vm::sim
