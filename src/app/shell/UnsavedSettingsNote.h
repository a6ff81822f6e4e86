#pragma once
// The note that the settings of a session could not be saved, for the next start to tell when the
// quit could not: why ("no space left on device"). It is kept in the settings folder, or, where
// that takes no file (the disk that failed the save), in the runtime folder ($XDG_RUNTIME_DIR),
// which lasts until the user logs out.
#include <optional>
#include <string>

namespace vm::unsavedSettingsNote {

// False when neither folder took the note.
bool keep(const std::string& cause);

// The cause noted, the note removed; nullopt when there is none.
std::optional<std::string> take();

}  // namespace vm::unsavedSettingsNote
