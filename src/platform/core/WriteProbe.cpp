#include "platform/core/WriteProbe.h"

#include "platform/core/AtomicFile.h"

#include <unistd.h>

#include <cctype>
#include <cstring>

namespace vm {

std::optional<Error> folderRefusesWrites(const std::filesystem::path& wanted) {
    // A folder not made yet takes files when the folder it would be made in does.
    std::filesystem::path folder = wanted;
    std::error_code ec;
    while (!std::filesystem::exists(folder, ec) && folder.has_relative_path()) {
        folder = folder.parent_path();
    }
    std::string name = (folder / ".write-probe.XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        return posixError("cannot create a file in " + folder.string());
    }
    // A full disk still takes an empty file: only the byte shows that it is full.
    const char byte = 0;
    ssize_t written = -1;
    do {
        written = ::write(fd, &byte, 1);
    } while (written < 0 && errno == EINTR);
    std::optional<Error> refused;
    if (written != 1) {
        refused = posixError("cannot write in " + folder.string());
    }
    ::close(fd);
    ::unlink(name.c_str());
    return refused;
}

std::string errnoText(int code) {
    std::string text = std::strerror(code);
    // Texts that begin with an abbreviation ("I/O error") keep their capitals.
    if (text.size() > 1 && std::islower(static_cast<unsigned char>(text[1]))) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

}  // namespace vm
