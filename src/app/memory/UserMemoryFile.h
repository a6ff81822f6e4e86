#pragma once
// The user memories file (data_files/vmsdr_memories.csv): a header line, then one "MEMORY," line
// per memory with its twenty-one texts in column order, lines ended by a line feed, no quoting.
// Stored values never carry a comma, carriage return or line feed into the file (each becomes a
// blank), so a name cannot shift the columns after it; a value that was never set is written as
// empty text. The file is written whole or not at all.
#include "platform/core/Error.h"
#include "radio/MemorySlot.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vm {

using MemoryList = std::vector<std::shared_ptr<MemorySlot>>;

inline constexpr const char* kUserMemoriesFileName = "vmsdr_memories.csv";

// The largest memories file read: some tens of thousands of memories.
inline constexpr std::size_t kUserMemoriesMaxBytes = std::size_t{4} << 20;

// The header line without its line feed.
extern const char* const kUserMemoriesHeader;

// The text field of a memory named as its column identifier ("owner" ... "digu_offset"), or null
// for another name.
MemorySlot::Text* memoryField(MemorySlot& memory, const std::string& key);

// The number of one of the three columns written as numbers (freq, repeater_offset, tone_value)
// when its text reads as one within the column's range (a frequency up to 1000000 MHz, a repeater
// offset up to 54 MHz, a tone up to 300 Hz, none below 0); nullopt for any other text or member.
// The file writes such a number in the column's format, the empty text as 0 and every other text
// as it stands (it is refused and logged when read: "loadUserMemories:FREQ not accepted:[9E400]"),
// so that a memory read, saved and read again is the same memory.
std::optional<double> memoryNumber(const MemorySlot& memory, MemorySlot::Text MemorySlot::*member);

// The number columns that read as numbers rewritten in their column's form (frequency and
// repeater offset "14.074290", tone "67.0"), as the file writes them: a memory read from a file
// of an earlier version ("14.22500", "067.0"), made from a slice or edited in the table shows what
// it will read back as. Other texts stay as they are.
void storeNumbersInTheirForm(MemorySlot& memory);

// The text a list is saved as.
std::string userMemoriesText(const MemoryList& memories);

struct UserMemoriesRead {
    enum class Outcome {
        kRead,           // `memories` holds the file's memories, in file order
        kNoFile,         // nothing there: the list stays as it is
        kUnreadable,     // the file cannot be read or holds no line
        kInvalidHeader,  // the first line is not the header
        kRefused         // not a regular file, or larger than kUserMemoriesMaxBytes: not read
    };
    Outcome outcome = Outcome::kNoFile;
    MemoryList memories;
    std::string reason = {};  // why the file was refused or could not be read
};

// Reads memories from the text of a file (line feed or carriage return and line feed ends).
UserMemoriesRead userMemoriesFromText(const std::string& text);

// Reads the file at `path`: only a regular file of at most kUserMemoriesMaxBytes, refused before
// anything is read.
UserMemoriesRead readUserMemories(const std::filesystem::path& path);

// Writes the file beside a temporary one and renames it into place; on failure the old file stays
// and `error` says why.
bool writeUserMemories(const std::filesystem::path& path, const MemoryList& memories,
                       Error* error = nullptr);

}  // namespace vm
