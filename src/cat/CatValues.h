#pragma once
// The values other programs send the server, checked before anything of them reaches the radio,
// in the way the program's links and its sibling applications' values are checked: numbers are
// plain decimal text (digits and at most one point: no sign, exponent, hexadecimal, blank or
// letter) of bounded length, and frequencies lie in what the radio tunes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace vm {
class Xvtr;
}

namespace vm::cat {

// A frequency in hertz ("14074000", "14074000.000000"), rounded to the hertz; at most 20
// characters, above zero. None for anything else.
std::optional<std::int64_t> plainHertz(std::string_view text);

// A whole number of hertz ("3000", "0"), at most 9 digits; none for anything else.
std::optional<std::int64_t> plainWholeNumber(std::string_view text);

// A level from 0 to 1 ("0.5", "1", "0.250000"), at most 20 characters; none for anything else.
std::optional<double> plainLevel(std::string_view text);

// The radio tunes the frequency: its own range (0.03 to 54 MHz), or through a transverter that
// the radio reports as valid, whose intermediate frequency for it falls in that range.
bool radioTunes(double megahertz, const std::vector<std::shared_ptr<Xvtr>>& transverters);

}  // namespace vm::cat
