#pragma once
// Where the program stands with the radios, as the main window says it: no radio answers on this
// network, radios answer but none is chosen, or a radio is open; and, for the first seconds of
// discovery, before a radio had the time to announce itself, still looking. Each state names
// itself in the radio chooser while nothing is chosen and in the status lines, and while no radio
// is open it says across the first panadapter what the operator can do.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vm {

enum class StationState { lookingForRadios, noRadioAnswers, radiosFound, radioOpen };

// `stillLooking`: discovery has not listened long enough to say that no radio answers.
StationState stationState(bool radioOpen, std::size_t radiosListed, bool stillLooking);

struct StationStateTexts {
    // The chooser's text while none of its entries is chosen.
    std::string chooser;
    // The status lines ("" to empty them).
    std::string status;
    // Across the first panadapter: a headline, then on the next line what to do ("" for nothing).
    std::string advice;
};

// `discoveryPort` is the UDP port the radios announce themselves to.
StationStateTexts stationStateTexts(StationState state, std::uint16_t discoveryPort);

}  // namespace vm
