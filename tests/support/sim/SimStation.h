#pragma once
// The simulated radio as a radio with a saved station: each client that binds as a GUI client
// ("client gui ...") is given the station's panadapters and slice A (stationStatus), and the
// removal of a slice or panadapter is confirmed by status (removalStatus), as a client leaving
// waits for. Takes the radio's command observer.
#include "support/sim/SimRadio.h"

#include <string>

namespace vm::sim {

void actAsStation(SimRadio& radio, const std::string& mhz = "14.074000", int pans = 1);

}  // namespace vm::sim
