#pragma once
// A user memory made from a slice, and a memory applied back onto a slice. A recall sets the mode
// first, then the frequency; the radio needs a moment for the new mode before the rest (repeater,
// tone, filter, digital offsets) is applied, which the caller schedules half a second later.
#include "radio/MemorySlot.h"
#include "radio/RadioTypes.h"

#include <memory>

namespace vm {

class Slice;

// The memory of the slice's present settings: owner the radio's callsign, the band name of the
// frequency as name, step "100"; repeater, tone and squelch values only for FM (fixed simplex
// values otherwise); `rfPower` is the radio's RF power level. A value the slice does not have yet
// stays without text.
std::shared_ptr<MemorySlot> newUserMemory(const Slice& slice, const Text& callsign,
                                          const Number& rfPower);

// Texts of the memories file reach the radio only when they pass the checks of values from outside
// (app/control/SiblingValues.h): the mode must be one the slice offers, the frequency a plain
// number of megahertz, the offset direction and tone mode one word each, and every other number
// plain decimal text in the range the radio takes (a repeater offset 0 to 54 MHz, a tone 0 to
// 300 Hz, filter edges whole hertz within +-20000, RTTY mark and shift and the DIGL and DIGU
// offsets whole hertz from 0 to 20000). A value that does not is logged
// ("setUserMemory:mode not accepted:[...]") and not sent; the others still are. An empty value is
// not sent.

// The first part of a recall: the slice's mode, then its frequency. False when the memory's
// frequency was not sent (refused or empty): the recall then shows no band of it either.
bool applyMemoryModeAndFrequency(const MemorySlot& memory, Slice& slice);

// The delayed part of a recall, in the radio's order: repeater direction and offset, the transmit
// offset they give, tone frequency and mode, filter low then high edge, RTTY mark and shift, DIGL
// and DIGU offsets. The panadapter's band (only for a frequency that was sent) and the RF power are
// the caller's.
void applyMemoryRest(const MemorySlot& memory, Slice& slice);

// The memory's frequency in MHz (0 for a text that is no number within a frequency's range).
double memoryMegahertz(const MemorySlot& memory);

}  // namespace vm
