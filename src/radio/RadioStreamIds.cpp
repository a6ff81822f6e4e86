// Stream ids as dictionary keys: "0x" and eight upper-case hexadecimal digits.
#include "platform/core/CharacterSet.h"
#include "platform/core/Scanner.h"
#include "radio/RadioStreams.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vm {

// Leading "#" characters are skipped and a "0x" prefix accepted; reading stops at the first
// character that is not a hexadecimal digit; no digits give 0, more than 32 bits 0xFFFFFFFF.
std::uint32_t RadioStreams::intFromHexString(std::string_view text) {
    Scanner scan{std::string(text)};
    scan.setCharactersToBeSkipped(CharacterSet::fromString("#"));
    unsigned value = 0;
    return scan.scanHexInt(&value) ? value : 0;
}

std::string RadioStreams::hexStringFormatFromInt(std::uint32_t value) {
    return fmt::format("0x{:08X}", value);
}

std::string RadioStreams::reformatStreamId(std::string_view text) {
    return hexStringFormatFromInt(intFromHexString(text));
}

std::optional<std::string> RadioStreams::wholeStreamId(std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    constexpr std::size_t kMostDigits = 8;
    if (text.empty() || text.size() > kMostDigits ||
        !std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return hexStringFormatFromInt(value);
}

}  // namespace vm
