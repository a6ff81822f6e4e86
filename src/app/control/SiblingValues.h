#pragma once
// The values that other programs hand us (links of the program's scheme, the sibling
// applications' notifications) and the values of the memories file are checked here before
// anything of them reaches a slice: a frequency must be a plain decimal number of megahertz, a mode
// one that the slice offers, any other text one word of a command.
#include "platform/core/PlistValue.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vm::sibling {

// A frequency written as a plain decimal number of megahertz above zero, at most 16 characters.
// nullopt for anything else.
std::optional<double> plainMegahertz(std::string_view text);

// A text that can stand as one value of a command to the radio: printable ASCII without a blank
// or "=" (either would begin another key), no control character, 1 to `longest` characters.
bool commandWord(std::string_view text, std::size_t longest = 32);

// The mode is one of the slice's modes as the radio lists them (letter case counts). False
// while the radio has not listed them.
bool offeredMode(const std::string& mode, const std::optional<std::vector<std::string>>& modes);
// The slice's own spelling of the mode, found with letter case ignored ("usb" gives "USB", as
// loggers write modes in lower case); none when the slice does not list it.
std::optional<std::string> modeAsOffered(const std::string& mode,
                                         const std::optional<std::vector<std::string>>& modes);

// A number from a notification's dictionary: an integer, a finite real, or a text that
// `plainMegahertz` accepts. nullopt when the key is absent or holds anything else.
std::optional<double> payloadNumber(const PlistDict& payload, const std::string& key);
// A text from a notification's dictionary; "" when the key is absent or holds no text.
std::string payloadText(const PlistDict& payload, const std::string& key);
// A boolean (or a number, non-zero meaning yes); nullopt when absent or of another kind.
std::optional<bool> payloadFlag(const PlistDict& payload, const std::string& key);

// The text a slice is tuned with for a number of megahertz: the shortest form that reads back
// as the same number ("145.8", "437").
std::string megahertzText(double mhz);

}  // namespace vm::sibling
