#pragma once
// A number that a person or another program wrote: checked to be a plain decimal before anything
// of it reaches a slice. The CAT server's arguments, the links of the program's scheme, the
// sibling applications' notifications and the memories file all read their numbers through it.
#include <cstddef>
#include <optional>
#include <string_view>

namespace vm::lookups {

// A plain decimal number ("14.074", "7", ".5", "0"): digits with at most one point, nothing else
// (no sign, exponent, blank, letter or line break), at most `longest` characters, finite.
// nullopt for anything else.
std::optional<double> plainDecimal(std::string_view text, std::size_t longest);

}  // namespace vm::lookups
