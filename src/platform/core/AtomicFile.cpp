/*
 * Provides file helpers built on POSIX calls. A write goes to a mkstemp temporary beside the
 * target, which is written, synced and renamed over the target; then the folder is synced.
 * Leftovers from a write cut short are found by the same name pattern and removed. Reads open
 * without blocking, insist on a regular file and cap the size. Failures come back through setError
 * as NSPOSIXErrorDomain Errors carrying errno and its text.
 */
#include "platform/core/AtomicFile.h"

#include "platform/core/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace vm {

namespace {

// The temporary files of a write of `path`: "." + its name + "." + six characters of mkstemp.
std::string temporaryPrefix(const std::filesystem::path& path) {
    // For "/cfg/app.json" the prefix is ".app.json.", so a temporary looks like ".app.json."
    // followed by six characters.
    return "." + path.filename().string() + ".";
}
constexpr std::size_t kTemporarySuffix = 6;

}  // namespace

Error posixError(const std::string& what) {
    // errno is saved before building the message, since the string work could change it.
    const int code = errno;
    return Error{"NSPOSIXErrorDomain", code, what + ": " + std::strerror(code)};
}

int openRegularFile(const std::filesystem::path& path, struct stat& info, Error* error) {
    // Non-blocking, so that opening a FIFO never waits for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        setError(error, posixError("cannot open " + path.string()));
        return -1;
    }
    int code = 0;
    std::string what;
    if (::fstat(fd, &info) != 0) {
        code = errno;
        what = "cannot be examined";
    } else if (!S_ISREG(info.st_mode)) {
        code = EINVAL;
        what = "is not a regular file";
    } else {
        // On success the caller owns fd and must close it.
        return fd;
    }
    ::close(fd);
    setError(error,
             Error{"NSPOSIXErrorDomain", code, path.string() + " " + what, std::strerror(code)});
    return -1;
}

bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes, mode_t mode,
                         Error* error) {
    // A bare file name is written in the current folder.
    const auto folder =
        path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    paths::createFolders(folder);

    std::string temp = (folder / (temporaryPrefix(path) + "XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        setError(error, posixError("cannot create " + temp));
        return false;
    }
    // mkstemp creates the file with mode 0600, so the requested mode is set before any data goes
    // in.
    bool ok = ::fchmod(fd, mode) == 0;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    // Retries on EINTR and continues after short writes. A write returning 0 counts as failure, so
    // the loop cannot spin. Empty bytes skip the loop and leave an empty file.
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        if (ok) {
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    // The data reaches the disk before the rename, so after a crash the path holds the old
    // contents or the new ones, not a partial file.
    ok = ok && ::fsync(fd) == 0;
    if (!ok) {
        setError(error, posixError("cannot write " + temp));
    }
    ::close(fd);
    // The temporary sits in the target's folder, so rename replaces the path in one step.
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        setError(error, posixError("cannot rename " + temp + " to " + path.string()));
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // A folder that cannot be opened for the sync still counts as a completed write, and true is
    // returned.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);  // the rename itself reaches the disk
        ::close(dir);
    }
    return true;
}

void removeInterruptedWrites(const std::filesystem::path& path) {
    const auto folder =
        path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    const std::string prefix = temporaryPrefix(path);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        std::error_code typeError;
        // The exact length is required, so other files that merely start with the prefix stay.
        // Iterator and type errors end the scan or skip the entry quietly.
        if (name.size() == prefix.size() + kTemporarySuffix && name.rfind(prefix, 0) == 0 &&
            entry.is_regular_file(typeError)) {
            std::filesystem::remove(entry.path(), typeError);
        }
    }
}

std::optional<std::filesystem::path> renameAside(const std::filesystem::path& path,
                                                 const std::string& suffix) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    // The names tried are "<path>.<stamp>.<suffix>", then "<path>.<stamp>-2.<suffix>", and so on,
    // up to -999.
    for (int n = 1; n < 1000; ++n) {
        std::string name = path.string() + "." + stamp;
        if (n > 1) {
            name += "-" + std::to_string(n);
        }
        name += "." + suffix;
        // RENAME_NOREPLACE makes the rename fail with EEXIST instead of overwriting an earlier
        // copy. Any other error ends the attempt.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            return std::filesystem::path(name);
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path, Error* error,
                                         std::size_t maxBytes) {
    struct stat info {};
    const int fd = openRegularFile(path, info, error);
    if (fd < 0) {
        return std::nullopt;
    }
    const auto refuse = [&](int code, const std::string& what) {
        ::close(fd);
        setError(error, Error{"NSPOSIXErrorDomain", code, path.string() + " " + what,
                              std::strerror(code)});
        return std::nullopt;
    };
    const std::string tooLarge = "is larger than " + std::to_string(maxBytes) + " bytes";
    // Refused before any reading when the reported size is already over the limit.
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        return refuse(EFBIG, tooLarge);
    }
    std::string bytes;
    // Sized from st_size. A file that reports 0 starts empty and grows in steps of 65536 bytes.
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // The buffer is capped at maxBytes + 1, so one extra byte proves the file is too
            // large. For example, with maxBytes 100, a /proc file grows the buffer to 101, and
            // filling all 101 bytes leads here.
            if (bytes.size() > maxBytes) {
                return refuse(EFBIG, tooLarge);  // it grew past the limit while being read
            }
            // Files that tell no size (those of /proc) or that grew: read on in pieces.
            bytes.resize(std::min(bytes.size() + 65536, maxBytes + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int code = errno;
            return refuse(code, "cannot be read");
        }
        if (n == 0) {
            break;
        }
        filled += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Trimmed to the bytes actually read, which is fewer than st_size if the file shrank while
    // being read.
    bytes.resize(filled);
    return bytes;
}

}  // namespace vm
