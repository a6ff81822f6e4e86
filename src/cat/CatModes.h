#pragma once
// The protocol's mode words and the radio's modes, both ways, with the filter edges a passband
// width gives in each of the radio's modes.
//
//   USB    USB        LSB    LSB        CW     CW         CWR    CWL
//   AM     AM         SAM    SAM        FM     FM, NFM    RTTY   RTTY
//   PKTUSB DIGU       PKTLSB DIGL       RTTYR  RTTY (the radio has no reversed RTTY mode)
//
// Where a word has two radio modes, the first that the slice offers is taken. Read back, NFM and
// DFM are FM, and a mode with no word (FDV) has none.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vm::cat {

// The radio mode for a protocol word: the first of its modes that `offered` holds (the slice's
// mode list, letter case counting). None for an unknown word or a mode the slice does not offer.
std::optional<std::string> radioModeFor(std::string_view word,
                                        const std::optional<std::vector<std::string>>& offered);

// The protocol word for one of the radio's modes; empty for a mode without one.
std::string_view wordForRadioMode(std::string_view mode);

// The protocol's mode bit of a word (0 for an unknown word), and those of the words given.
std::uint64_t modeBit(std::string_view word);
std::uint64_t modeBits(const std::vector<std::string_view>& words);

// The protocol's words for the radio's modes, in the order of their mode bits: those that every
// one of `modeLists` (the slices' mode lists) can set; all of them when there is no list, as
// nothing says then what the radio makes.
std::vector<std::string_view> modeWords(const std::vector<std::vector<std::string>>& modeLists);
// A mode word's usual passband, hertz; 0 for an unknown word.
std::int64_t usualPassband(std::string_view word);

// Passband widths taken, in hertz.
inline constexpr std::int64_t kNarrowestPassband = 50;
inline constexpr std::int64_t kWidestPassband = 20000;

// The low and high filter edges (Hz from the slice frequency) for a passband width in one of the
// radio's modes, placed as the radio's filter presets place them: USB from 100 Hz up and LSB
// mirrored, CW symmetric up to 1 kHz and then from -600 Hz (CWL mirrored), DIGU centred on
// 1500 Hz up to 2 kHz and from 0 Hz above, DIGL centred on -2210 Hz up to 3 kHz and ending at
// 0 Hz above, RTTY centred on -85 Hz, every other mode symmetric.
std::pair<std::int64_t, std::int64_t> passbandEdges(std::string_view mode, std::int64_t width);

}  // namespace vm::cat
