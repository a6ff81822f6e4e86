#pragma once
// A small disk of the test's own: a tmpfs mounted on a folder, which the test fills to the last
// byte or makes read-only, unmounted with the object. Needs a mount namespace of the test program's
// own in which it may mount (tests/audio/private_jack_namespace.sh runs it in one); where it cannot
// mount, `failure()` says why and the test skips.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace vm::test {

class ScratchDisk {
public:
    explicit ScratchDisk(std::filesystem::path folder) : folder_(std::move(folder)) {
        std::filesystem::create_directories(folder_);
        if (::mount("scratch", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                    "size=1m,mode=0700") != 0) {
            failure_ = std::string("cannot mount a tmpfs on ") + folder_.string() + ": " +
                       std::strerror(errno);
        }
    }
    ~ScratchDisk() {
        if (failure_.empty()) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    ScratchDisk(const ScratchDisk&) = delete;
    ScratchDisk& operator=(const ScratchDisk&) = delete;

    bool mounted() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }

    // Fills the disk to its last byte with a file of its own; true once a write met a full disk.
    bool fill() {
        const int fd = ::open((folder_ / ".filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        const std::string block(4096, '\0');
        for (std::size_t size = block.size(); size > 0; size /= 2) {
            while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
            }
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }
    // Gives the space back.
    void empty() { std::filesystem::remove(folder_ / ".filler"); }
    bool makeReadOnly() {
        return ::mount(nullptr, folder_.c_str(), nullptr,
                       MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

private:
    std::filesystem::path folder_;
    std::string failure_;
};

}  // namespace vm::test
