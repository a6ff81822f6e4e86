/*
 * Turns a memory into a "MemorySlot" archive record and back, walking kMemorySlotFields in both
 * directions so that the key and member pairs stay the same. Encoding only writes texts that are
 * set. Decoding leaves absent keys unset but rejects the whole record if any present field is not
 * a text. The byte functions wrap this in the keyed archiver and unarchiver.
 */
#include "app/memory/MemorySlotCoding.h"

#include "app/memory/MemorySlotFields.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

namespace vm {

ArchiveObject encodeMemorySlot(const MemorySlot& memory) {
    ArchiveObject record{kMemorySlotClass, {}};
    for (const MemorySlotField& field : kMemorySlotFields) {
        // An unset text is skipped, so a memory with nothing set encodes as a record with no
        // fields.
        if (const MemorySlot::Text& text = memory.*field.member) {
            record.fields.emplace(field.key, *text);
        }
    }
    return record;
}

std::optional<MemorySlot> decodeMemorySlot(const ArchiveValue& value) {
    const ArchiveObject* record = archive::recordOfClass(value, kMemorySlotClass);
    if (!record) {
        return std::nullopt;
    }
    MemorySlot memory;
    for (const MemorySlotField& field : kMemorySlotFields) {
        const ArchiveValue* coded = record->field(field.key);
        if (!coded) {
            continue;
        }
        const std::string* text = archive::textValue(coded);
        if (!text) {
            // A single non-text field refuses the whole memory rather than leaving that field
            // unset.
            return std::nullopt;
        }
        memory.*field.member = *text;
    }
    return memory;
}

std::optional<std::string> archivedMemorySlot(const MemorySlot& memory, Error* error) {
    return archivedData(encodeMemorySlot(memory), error);
}

std::optional<MemorySlot> unarchivedMemorySlot(const std::string& bytes, Error* error) {
    const std::optional<KeyedUnarchiver> unarchiver = KeyedUnarchiver::create(bytes, error);
    if (!unarchiver) {
        return std::nullopt;
    }
    const std::optional<ArchiveValue> root =
        unarchiver->decodeTopObject({kMemorySlotClass, archive::kStringClass}, error);
    return root ? decodeMemorySlot(*root) : std::nullopt;
}

}  // namespace vm
