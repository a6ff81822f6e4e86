#include "app/memory/UserMemoryFile.h"

#include "app/memory/MemoryRanges.h"
#include "app/memory/MemorySlotFields.h"
#include "app/memory/StoredMegahertz.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/NumberRange.h"
#include "util/StringAdditions.h"

#include <fmt/format.h>

#include <array>
#include <cerrno>

namespace vm {

const char* const kUserMemoriesHeader =
    ", OWNER, GROUP, FREQ, NAME, MODE, STEP, OFFSET_DIRECTION, REPEATER_OFFSET, TONE_MODE, "
    "TONE_VALUE, RF_POWER, RX_FILTER_LOW, RX_FILTER_HIGH,HIGHLIGHT, HIGHLIGHT_COLOR, SQUELCH, "
    "SQUELCH_LEVEL, RTTY_MARK, RTTY_SHIFT, DIGL_OFFSET, DIGU_OFFSET";

namespace {

// The part of the header that tells a header line, wherever it stands.
constexpr const char* kHeaderMark = "OWNER, GROUP, FREQ, NAME, MODE";
constexpr const char* kTag = "MEMORY";

// A stored value as one field: the characters that end a field or a line become blanks.
std::string fieldText(const MemorySlot::Text& value) {
    std::string text = value.value_or("");
    for (char& c : text) {
        if (c == ',' || c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return text;
}

// The three columns written as numbers, each in its own format and held to its range.
struct NumberColumn {
    MemorySlot::Text MemorySlot::*member;
    const char* column;
    double highest;
    std::string (*format)(double value);
};

// Frequencies and the repeater offset to the hertz; the tone with its one decimal and no leading
// zero, so that "67.0" reads back as "67.0".
constexpr std::array<NumberColumn, 3> kNumberColumns{{
    {&MemorySlot::freq, "FREQ", memoryRanges::kHighestMegahertz, storedMegahertz},
    {&MemorySlot::repeater_offset, "REPEATER_OFFSET", memoryRanges::kHighestOffsetMegahertz,
     storedMegahertz},
    {&MemorySlot::tone_value, "TONE_VALUE", memoryRanges::kHighestToneHertz,
     [](double v) { return fmt::format("{:.1f}", v); }},
}};

const NumberColumn* numberColumn(MemorySlot::Text MemorySlot::*member) {
    for (const NumberColumn& column : kNumberColumns) {
        if (column.member == member) {
            return &column;
        }
    }
    return nullptr;
}

// The column's number in the text, when it reads as one within the column's range.
std::optional<double> columnNumber(const NumberColumn& column, const std::string& text) {
    const std::optional<double> value = strings::leadingDouble(text);
    return value && withinRange(*value, 0, column.highest) ? value : std::nullopt;
}

// A number column as the file writes it: its number in the column's format; the empty value as 0;
// any other text (no number, an infinity, a figure beyond the column's range) as it stands, so
// that saving never changes what the operator wrote.
std::string numberText(const NumberColumn& column, const MemorySlot::Text& value) {
    if (!value || value->empty()) {
        return column.format(0);
    }
    if (const std::optional<double> number = columnNumber(column, *value)) {
        return column.format(*number);
    }
    return fieldText(value);
}

std::string memoryLine(const MemorySlot& memory) {
    std::string line = std::string(kTag) + ",";
    for (std::size_t i = 0; i < kMemorySlotFields.size(); ++i) {
        const auto member = kMemorySlotFields[i].member;
        const auto& value = memory.*member;
        const NumberColumn* column = numberColumn(member);
        line += column ? numberText(*column, value) : fieldText(value);
        line += i + 1 < kMemorySlotFields.size() ? "," : "\n";
    }
    return line;
}

// Each number column of a memory just read that holds no number within its range is said once.
void logRefusedNumbers(const MemorySlot& memory) {
    for (const NumberColumn& column : kNumberColumns) {
        const MemorySlot::Text& value = memory.*column.member;
        if (value && !value->empty() && !columnNumber(column, *value)) {
            log("loadUserMemories:{} not accepted:[{}]", column.column, *value);
        }
    }
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

}  // namespace

std::optional<double> memoryNumber(const MemorySlot& memory, MemorySlot::Text MemorySlot::*member) {
    const NumberColumn* column = numberColumn(member);
    const MemorySlot::Text& value = memory.*member;
    return column && value ? columnNumber(*column, *value) : std::nullopt;
}

void storeNumbersInTheirForm(MemorySlot& memory) {
    for (const NumberColumn& column : kNumberColumns) {
        MemorySlot::Text& value = memory.*column.member;
        if (const std::optional<double> number =
                value ? columnNumber(column, *value) : std::nullopt) {
            value = column.format(*number);
        }
    }
}

MemorySlot::Text* memoryField(MemorySlot& memory, const std::string& key) {
    for (const MemorySlotField& field : kMemorySlotFields) {
        if (key == field.key) {
            return &(memory.*field.member);
        }
    }
    return nullptr;
}

std::string userMemoriesText(const MemoryList& memories) {
    std::string text = std::string(kUserMemoriesHeader) + "\n";
    for (const auto& memory : memories) {
        if (memory) {
            text += memoryLine(*memory);
        }
    }
    return text;
}

UserMemoriesRead userMemoriesFromText(const std::string& text) {
    UserMemoriesRead read;
    std::vector<std::string> lines = split(text, '\n');
    if (text.empty() || lines.empty()) {
        read.outcome = UserMemoriesRead::Outcome::kUnreadable;
        return read;
    }
    if (lines.front().find(kHeaderMark) == std::string::npos) {
        read.outcome = UserMemoriesRead::Outcome::kInvalidHeader;
        return read;
    }
    read.outcome = UserMemoriesRead::Outcome::kRead;
    for (const std::string& raw : lines) {
        if (raw.empty()) {
            continue;
        }
        const std::string line = strings::removeLineControls(raw);
        if (line.find(kHeaderMark) != std::string::npos) {
            continue;
        }
        const std::vector<std::string> fields = split(line, ',');
        if (fields.size() < 2) {
            continue;
        }
        auto memory = std::make_shared<MemorySlot>();
        for (std::size_t i = 1; i < fields.size() && i <= kMemorySlotFields.size(); ++i) {
            (*memory).*kMemorySlotFields[i - 1].member = fields[i];
        }
        logRefusedNumbers(*memory);
        storeNumbersInTheirForm(*memory);
        read.memories.push_back(std::move(memory));
    }
    return read;
}

UserMemoriesRead readUserMemories(const std::filesystem::path& path) {
    using Outcome = UserMemoriesRead::Outcome;
    Error error;
    const std::optional<std::string> text = readWholeFile(path, &error, kUserMemoriesMaxBytes);
    if (text) {
        return userMemoriesFromText(*text);
    }
    switch (error.code) {
        case ENOENT: return {};
        case EINVAL:
        case EFBIG: return {Outcome::kRefused, {}, error.description};
        default: return {Outcome::kUnreadable, {}, error.description};
    }
}

bool writeUserMemories(const std::filesystem::path& path, const MemoryList& memories,
                       Error* error) {
    return writeFileAtomically(path, userMemoriesText(memories), 0600, error);
}

}  // namespace vm
