/*
 * Keeps and takes back a one-line note of why a session's settings were not saved, trying the
 * settings folder first and then the runtime folder. keep stops at the first place that takes the
 * file; take reads every place and removes each note, so a note left in both places is gone after
 * one start and the settings folder's note wins.
 */
#include "app/shell/UnsavedSettingsNote.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Defaults.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace vm::unsavedSettingsNote {

namespace {

// A cause is one line of errno's text; a longer note is none of ours.
constexpr std::size_t kLongestCause = 256;

std::vector<std::filesystem::path> places() {
    std::vector<std::filesystem::path> found{Defaults::configFolder() /
                                             "last-session-not-saved.txt"};
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        found.push_back(std::filesystem::path(runtime) / "velmoraSDR-last-session-not-saved.txt");
    }
    return found;
}

}  // namespace

bool keep(const std::string& cause) {
    for (const auto& place : places()) {
        if (writeFileAtomically(place, cause + "\n")) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> take() {
    std::optional<std::string> cause;
    for (const auto& place : places()) {
        auto text = readWholeFile(place, nullptr, kLongestCause);
        std::error_code ignored;
        std::filesystem::remove(place, ignored);
        if (text && !cause) {
            // Strips the line end that keep adds, and any carriage return.
            while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) {
                text->pop_back();
            }
            cause = std::move(*text);
        }
    }
    return cause;
}

}  // namespace vm::unsavedSettingsNote
