#pragma once
// Files written whole or not at all: the bytes go to a temporary file in the same folder, which is
// flushed to disk and renamed over the destination, so a crash never leaves half a file. Missing
// folders on the way are created with mode 0700.
#include "platform/core/Error.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace vm {

bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes,
                         mode_t mode = 0600, Error* error = nullptr);

// Removes what writeFileAtomically leaves of an interrupted write of `path` (its temporary files
// beside it).
void removeInterruptedWrites(const std::filesystem::path& path);

// Renames the file to "<name>.<yyyyMMdd_HHmmss>.<suffix>" beside it, local time, with "-2", "-3"...
// after the time when that name is taken: another file is never replaced. The new path, or
// nullopt when the file cannot be renamed.
std::optional<std::filesystem::path> renameAside(const std::filesystem::path& path,
                                                 const std::string& suffix);

// An error of errno's, in its domain: "<what>: <errno's text>".
Error posixError(const std::string& what);

// A descriptor open for reading on the regular file at `path` (a link to one counts), or -1.
// Anything else (a FIFO, a device, a folder) is refused without waiting for a writer, the kind
// being checked on the descriptor itself, so nothing can be swapped in between the check and the
// read. `info` receives the file's status. The error's code is errno's: ENOENT for no file, EINVAL
// for one that is not regular.
int openRegularFile(const std::filesystem::path& path, struct stat& info, Error* error = nullptr);

// The most a file is read to without a limit of its caller's.
inline constexpr std::size_t kReadWholeFileLimit = std::size_t{256} << 20;

// The whole file, or nullopt when it cannot be read. Only a regular file (a link to one counts)
// is read, and only up to `maxBytes`: anything else (a FIFO, a device, a folder) is refused
// before a byte is read and without waiting for a writer, and so is a file that is or grows
// larger than the limit. The error's code is errno's: ENOENT for no file, EINVAL for one that is
// not regular, EFBIG for one that is too large.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, Error* error = nullptr,
                                         std::size_t maxBytes = kReadWholeFileLimit);

}  // namespace vm
