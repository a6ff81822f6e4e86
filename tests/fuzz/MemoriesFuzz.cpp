// Arbitrary bytes as the user memories file, which anyone can edit: it is read into memories, the
// text they are saved as reads back to the same text, and each memory recalled onto a slice sends
// only commands of the radio's own shapes, whatever its values hold: "slice tune 0 <MHz>" with a
// plain number, "slice set 0 <key>=<value>" with one value of one word, "filt 0 <Hz> <Hz>". A value
// that would carry keys of its own into a command is refused (and logged on one line).
#include "FuzzHarnesses.h"
#include "app/memory/UserMemoryFile.h"
#include "app/memory/UserMemorySlice.h"
#include "objects/Slice.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "support/RecordingLink.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace vm::fuzz {
namespace memoryfile {

// The most memories of one input that are recalled: the reading is the same for every one.
constexpr std::size_t kRecalled = 8;

bool all(std::string_view text, bool (*allowed)(char)) {
    return !text.empty() && std::all_of(text.begin(), text.end(), allowed);
}
bool digitOrPoint(char c) { return (c >= '0' && c <= '9') || c == '.'; }
bool integerChar(char c) { return (c >= '0' && c <= '9') || c == '-'; }
bool keyChar(char c) { return (c >= 'a' && c <= 'z') || c == '_'; }
bool wordChar(char c) { return c > ' ' && c < 0x7F && c != '='; }

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// One of the shapes a recall sends, and nothing more.
bool recallCommand(std::string_view command) {
    const auto w = words(command);
    if (w.size() == 4 && w[0] == "slice" && w[1] == "tune" && w[2] == "0") {
        return all(w[3], digitOrPoint);
    }
    if (w.size() == 4 && w[0] == "slice" && w[1] == "set" && w[2] == "0") {
        const std::size_t equals = w[3].find('=');
        return equals != std::string_view::npos && all(w[3].substr(0, equals), keyChar) &&
               all(w[3].substr(equals + 1), wordChar);
    }
    return w.size() == 4 && w[0] == "filt" && w[1] == "0" && all(w[2], integerChar) &&
           all(w[3], integerChar);
}

}  // namespace memoryfile

int memories(const std::uint8_t* data, std::size_t size) {
    using memoryfile::kRecalled;
    using memoryfile::recallCommand;
    static const bool quiet = [] {
        vm::setLogSink([](std::string_view line) {
            if (line.find_first_of("\n\r") != std::string_view::npos) {
                std::abort();
            }
        });
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const vm::UserMemoriesRead read = vm::userMemoriesFromText(text);

    // What is saved reads back as itself: no value can shift the columns of the file.
    const std::string saved = vm::userMemoriesText(read.memories);
    const vm::UserMemoriesRead again = vm::userMemoriesFromText(saved);
    if (again.outcome != vm::UserMemoriesRead::Outcome::kRead ||
        again.memories.size() != read.memories.size() ||
        vm::userMemoriesText(again.memories) != saved) {
        std::abort();
    }

    const auto link = std::make_shared<vm::test::RecordingLink>();
    for (std::size_t i = 0; i < std::min(read.memories.size(), kRecalled); ++i) {
        const auto slice = vm::Slice::create(link, 0);
        slice->modeList.set(std::vector<std::string>{"LSB", "USB", "CW", "AM", "FM", "DIGU"});
        vm::applyMemoryModeAndFrequency(*read.memories[i], *slice);
        vm::applyMemoryRest(*read.memories[i], *slice);
        slice->sliceRunQueue()->sync([] {});  // the commands it queued have been sent
    }
    for (const std::string& command : link->commands()) {
        if (!recallCommand(command)) {
            std::abort();
        }
    }
    return 0;
}

}  // namespace vm::fuzz
