#pragma once
// The answer to "\dump_state": what the network back end of the protocol's client library reads
// when it opens the radio (its protocol version 1 layout). It describes the radio as the server
// drives it: the receive and transmit ranges (the radio's own, and each valid transverter's),
// the modes it is given (the words of CatModes.h the radio's slices can set), 1 Hz tuning, the
// usual passband of each mode, the levels AF, RFPOWER (both set and read) and STRENGTH (read), no
// functions or parameters, transmit keyed by command, and no VFO other than the current one that a
// frequency or mode may be read or set for.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vm {
class Xvtr;
}

namespace vm::cat {

// The lines, each ended by a line feed, the last one "done".
std::string dumpState(const std::vector<std::shared_ptr<Xvtr>>& transverters,
                      const std::vector<std::string_view>& modes);

}  // namespace vm::cat
