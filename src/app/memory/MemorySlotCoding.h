#pragma once
// A memory's keyed coding, through the keyed archiver the band stacks use: a record of class
// "MemorySlot" holding its twenty-one texts under their names ("owner" ... "digu_offset"), each
// once. A text never set is left out, and reads back as never set. `number` and the marker
// fields belong to one session's drawing and are not coded.
#include "platform/core/ArchiveValue.h"
#include "platform/core/Error.h"
#include "radio/MemorySlot.h"

#include <optional>
#include <string>

namespace vm {

inline constexpr const char* kMemorySlotClass = "MemorySlot";

ArchiveObject encodeMemorySlot(const MemorySlot& memory);
// The memory a record holds; none for a value that is no "MemorySlot" record, or one whose
// fields are not all texts (decoding takes texts only).
std::optional<MemorySlot> decodeMemorySlot(const ArchiveValue& value);

// A memory as the bytes of a keyed archive, and back: unarchiving allows the "MemorySlot" and
// text classes only, so an archive holding anything else is refused whole (the error says why).
std::optional<std::string> archivedMemorySlot(const MemorySlot& memory, Error* error = nullptr);
std::optional<MemorySlot> unarchivedMemorySlot(const std::string& bytes, Error* error = nullptr);

}  // namespace vm
