// The simulated radio giving a binding client its station.
#include "support/sim/SimStation.h"

#include "support/sim/SimLines.h"

namespace vm::sim {

void actAsStation(SimRadio& radio, const std::string& mhz, int pans) {
    // A raw pointer is captured, so the radio must outlive its observer; mhz and pans are copied
    // in.
    SimRadio* const station = &radio;
    radio.setCommandObserver([station, mhz, pans](const SimCommand& command) {
        if (command.text.starts_with("client gui")) {
            for (const std::string& line : stationStatus(station->identity().handle, mhz, pans)) {
                station->sendStatus(line);
            }
        }
        // Every command, the bind included, also goes through removalStatus, and each line it
        // returns is sent.
        for (const std::string& line : removalStatus(command.text)) {
            station->sendStatus(line);
        }
    });
}

}  // namespace vm::sim
