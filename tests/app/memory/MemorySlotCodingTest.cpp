// A memory's keyed coding through the keyed archive: every text reads back under its own key, a
// text never set stays unset, the session-only fields are not kept, and an archive holding
// anything but texts is refused whole.
#include "app/memory/MemorySlotCoding.h"

#include "app/memory/MemorySlotFields.h"
#include "platform/core/KeyedArchiver.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

// A memory whose every text differs from the others: "owner-1", "group-2" ...
MemorySlot everyTextSet() {
    MemorySlot memory;
    int n = 0;
    for (const MemorySlotField& field : kMemorySlotFields) {
        memory.*field.member = std::string(field.key) + "-" + std::to_string(++n);
    }
    return memory;
}

TEST(MemorySlotCoding, EveryTextRoundTripsUnderItsKeyAndOnlyTheTextsAreKept) {
    MemorySlot memory = everyTextSet();
    memory.number = "7";
    memory.marker_x = 120;
    memory.label_rect = {1, 2, 3, 4};
    const ArchiveObject record = encodeMemorySlot(memory);
    EXPECT_EQ(record.className, "MemorySlot");
    ASSERT_EQ(record.fields.size(), 21u) << "each text once; number and markers not coded";
    for (const MemorySlotField& field : kMemorySlotFields) {
        ASSERT_TRUE(record.field(field.key)) << field.key;
        EXPECT_EQ(*archive::textValue(record.field(field.key)), *(memory.*field.member));
    }

    Error error;
    const std::optional<std::string> bytes = archivedMemorySlot(memory, &error);
    ASSERT_TRUE(bytes) << error.description;
    const std::optional<MemorySlot> back = unarchivedMemorySlot(*bytes, &error);
    ASSERT_TRUE(back) << error.description;
    MemorySlot expected = everyTextSet();  // as sent, less what is not coded
    EXPECT_EQ(*back, expected);
}

TEST(MemorySlotCoding, ATextNeverSetStaysUnsetAndAnEmptyTextStaysEmpty) {
    MemorySlot memory;
    memory.freq = "14.22500";
    memory.name = "";
    const std::optional<MemorySlot> back = unarchivedMemorySlot(*archivedMemorySlot(memory));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->freq, "14.22500");
    EXPECT_EQ(back->name, "");
    EXPECT_FALSE(back->owner);
    EXPECT_FALSE(back->digu_offset);
}

TEST(MemorySlotCoding, AnArchiveWithAnythingButTextsIsRefused) {
    ArchiveObject record = encodeMemorySlot(everyTextSet());
    record.fields.insert_or_assign("freq", 14.225);
    Error error;
    EXPECT_FALSE(unarchivedMemorySlot(*archivedData(record), &error));
    EXPECT_EQ(error.code, archive::kClassNotAllowed);
    EXPECT_FALSE(decodeMemorySlot(record)) << "a record with a number where a text belongs";

    ArchiveObject other{"FrequencyAndMode", {{"megahertz", "14.2"}}};
    EXPECT_FALSE(unarchivedMemorySlot(*archivedData(other), &error));
    EXPECT_FALSE(decodeMemorySlot(ArchiveValue("a text")));
    EXPECT_FALSE(unarchivedMemorySlot("not an archive", &error));
}

}  // namespace
}  // namespace vm
