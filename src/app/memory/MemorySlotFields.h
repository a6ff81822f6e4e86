#pragma once
// The twenty-one texts of a memory (owner to digu_offset), in declaration order, each with the
// name it is known by: the memory table's column identifier and the key of its keyed coding. The
// memories file writes them in this order.
#include "radio/MemorySlot.h"

#include <array>

namespace vm {

struct MemorySlotField {
    const char* key;
    MemorySlot::Text MemorySlot::*member;
};

inline constexpr std::array<MemorySlotField, 21> kMemorySlotFields{{
    {"owner", &MemorySlot::owner},
    {"group", &MemorySlot::group},
    {"freq", &MemorySlot::freq},
    {"name", &MemorySlot::name},
    {"mode", &MemorySlot::mode},
    {"step", &MemorySlot::step},
    {"offset_direction", &MemorySlot::offset_direction},
    {"repeater_offset", &MemorySlot::repeater_offset},
    {"tone_mode", &MemorySlot::tone_mode},
    {"tone_value", &MemorySlot::tone_value},
    {"rf_power", &MemorySlot::rf_power},
    {"rx_filter_low", &MemorySlot::rx_filter_low},
    {"rx_filter_high", &MemorySlot::rx_filter_high},
    {"highlight", &MemorySlot::highlight},
    {"highlight_color", &MemorySlot::highlight_color},
    {"squelch", &MemorySlot::squelch},
    {"squelch_level", &MemorySlot::squelch_level},
    {"rtty_mark", &MemorySlot::rtty_mark},
    {"rtty_shift", &MemorySlot::rtty_shift},
    {"digl_offset", &MemorySlot::digl_offset},
    {"digu_offset", &MemorySlot::digu_offset},
}};

}  // namespace vm
