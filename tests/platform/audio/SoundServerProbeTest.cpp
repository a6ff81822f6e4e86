// Whether a sound server listens, told from the sockets in a runtime folder of the test's own: a
// listening socket where PipeWire or PulseAudio keeps it counts, a socket file left behind by a
// server that has ended does not.
#include "platform/audio/SoundServerProbe.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace vm {
namespace {

namespace fs = std::filesystem;

// A Unix socket bound at `path`, listening or (closed at once) only left behind as a file.
class SocketAt {
public:
    SocketAt(const fs::path& path, bool listening) {
        fs::create_directories(path.parent_path());
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 (!listening || ::listen(fd_, 4) == 0);
        if (!listening) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~SocketAt() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool bound() const { return bound_; }

private:
    int fd_ = -1;
    bool bound_ = false;
};

TEST(SoundServerProbe, OnlyAListeningServerSocketCounts) {
    const struct {
        const char* name;
        const char* socket;  // under the runtime folder; none: no socket at all
        bool listening;
        bool answers;
    } cases[] = {
        {"NoSocket", nullptr, false, false},
        {"PipeWireEnded", "pipewire-0", false, false},
        {"PipeWire", "pipewire-0", true, true},
        {"PulseAudio", "pulse/native", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char pattern[] = "/tmp/vm_sound_probe_XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        const fs::path runtime(pattern);
        test::ScopedEnv env;
        env.set("XDG_RUNTIME_DIR", runtime.c_str());
        for (const char* other : {"PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR", "PULSE_SERVER"}) {
            env.set(other, nullptr);
        }
        {
            std::optional<SocketAt> socket;
            if (c.socket) {
                socket.emplace(runtime / c.socket, c.listening);
                ASSERT_TRUE(socket->bound());
            }
            EXPECT_EQ(soundServerListening(), c.answers);
        }
        fs::remove_all(runtime);
    }
}

}  // namespace
}  // namespace vm
