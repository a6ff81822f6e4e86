/*
 * Builds a list of candidate PipeWire and PulseAudio socket paths from the environment. It then
 * reports whether any of them accepts a local stream connection. Each connection is closed at
 * once, so nothing is exchanged with the server.
 */
#include "platform/audio/SoundServerProbe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vm {

namespace {

// An unset variable reads as empty, so unset and empty are treated alike.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool accepts(const std::string& path) {
    sockaddr_un address{};
    // sun_path must hold the path and its terminating null. A longer path cannot be addressed, so
    // it counts as not listening.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

bool soundServerListening() {
    const std::string runtime = env("XDG_RUNTIME_DIR");
    std::vector<std::string> sockets;
    std::string pipewire = env("PIPEWIRE_REMOTE");
    if (pipewire.empty()) {
        pipewire = "pipewire-0";
    }
    // An absolute PIPEWIRE_REMOTE is taken as the socket path itself. A bare name is skipped when
    // no runtime folder is known.
    if (pipewire.front() == '/') {
        sockets.push_back(pipewire);
    } else {
        const std::string dir =
            env("PIPEWIRE_RUNTIME_DIR").empty() ? runtime : env("PIPEWIRE_RUNTIME_DIR");
        if (!dir.empty()) {
            sockets.push_back(dir + "/" + pipewire);
        }
    }
    const std::string pulse = env("PULSE_SERVER");
    if (pulse.starts_with("unix:")) {
        // Drops the five characters of "unix:", e.g. "unix:/run/pulse/native" gives
        // "/run/pulse/native".
        sockets.push_back(pulse.substr(5));
    } else if (!runtime.empty()) {
        sockets.push_back(runtime + "/pulse/native");
    }
    for (const std::string& socket : sockets) {
        if (accepts(socket)) {
            return true;
        }
    }
    return false;
}

}  // namespace vm
