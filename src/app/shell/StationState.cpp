/*
 * Turns what discovery and the session know into one of four states, and each state into the three
 * texts the main window shows. An open radio outranks listed radios, and listed radios outrank the
 * looking period, so a radio that answers early ends the looking state at once.
 */
#include "app/shell/StationState.h"

#include <fmt/format.h>

namespace vm {

StationState stationState(bool radioOpen, std::size_t radiosListed, bool stillLooking) {
    if (radioOpen) {
        return StationState::radioOpen;
    }
    if (radiosListed > 0) {
        return StationState::radiosFound;
    }
    // Example: no radio open and none listed gives lookingForRadios while discovery is still in
    // its first seconds, and noRadioAnswers after that.
    return stillLooking ? StationState::lookingForRadios : StationState::noRadioAnswers;
}

// radioOpen has no texts of its own and falls through to the line after the switch, which empties
// the status lines and the advice.
StationStateTexts stationStateTexts(StationState state, std::uint16_t discoveryPort) {
    switch (state) {
        case StationState::lookingForRadios:
            return {"Looking for radios", "Looking for radios on this network",
                    "Looking for radios on this network"};
        case StationState::noRadioAnswers:
            return {"No radio found", "No radio answers on this network",
                    fmt::format("No radio answers on this network\nCheck that the radio is "
                                "switched on, that its network cable is plugged in, that no "
                                "firewall on this computer blocks UDP port {}, and that the radio "
                                "is on this computer's subnet.",
                                discoveryPort)};
        case StationState::radiosFound:
            return {"Choose your radio", "No Radio Connected: choose your radio",
                    "Choose your radio\nNo radio is connected: pick yours in the Radio list "
                    "above."};
        case StationState::radioOpen: break;
    }
    return {"Choose your radio", "", ""};
}

}  // namespace vm
