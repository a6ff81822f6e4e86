#pragma once
// A number read from a file or from the network, held to what its field can take. Every reader of
// such numbers (the memories file, the band stacks, the preferences, the radio's status lines)
// asks this one question and refuses, with a log line of its own, a value that fails it: an
// infinity, a NaN or a figure no field of its kind holds is never kept, and never written back
// as something else.
#include <limits>

namespace vm {

// Finite and from `lowest` to `highest`, both included. False for a NaN.
constexpr bool withinRange(double value, double lowest, double highest) {
    return value >= lowest && value <= highest;
}

// Finite: any value a double holds but an infinity or a NaN.
constexpr bool finiteNumber(double value) {
    return withinRange(value, std::numeric_limits<double>::lowest(),
                       std::numeric_limits<double>::max());
}

}  // namespace vm
