#pragma once
// A radio's title in the radio chooser: its name, followed by kRemoteRadioSuffix when the radio is
// reached through DoroLink rather than found on the local network.
#include <string_view>

namespace vm {

inline constexpr std::string_view kRemoteRadioSuffix = " (R)";

}  // namespace vm
