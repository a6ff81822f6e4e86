#pragma once
// Whether a folder takes new files now, and why not: a full disk, a read-only file system, a folder
// the user may not write. Answered by doing it: a file made there, a byte written, the file
// removed again.
#include "platform/core/Error.h"

#include <filesystem>
#include <optional>
#include <string>

namespace vm {

// nullopt when the folder takes a new file; else the error, whose code is errno's. A folder that
// is not there yet is answered for by the nearest folder above it that is.
std::optional<Error> folderRefusesWrites(const std::filesystem::path& folder);

// errno's text as part of a sentence: "no space left on device", "read-only file system".
std::string errnoText(int code);

}  // namespace vm
