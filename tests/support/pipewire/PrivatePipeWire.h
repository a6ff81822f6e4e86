#pragma once
// A desktop sound server of the test's own: a session bus (dbus-daemon), PipeWire, its session
// manager WirePlumber and its PulseAudio server (pipewire-pulse), run headless with runtime,
// state folders under a folder of the test's (the configuration folder is the program's own
// private one, as its main makes it), so that nothing reaches, or is reached by, another process's
// server. The process is pointed at it (XDG_RUNTIME_DIR, XDG_STATE_HOME and
// DBUS_SESSION_BUS_ADDRESS; PIPEWIRE_REMOTE and PULSE_SERVER unset), so clients started from it,
// and libpipewire inside it, find this server.
//
// Every wait is bounded (20 s, for a loaded machine) and says what it waited for when it gives up.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vm::test {

class PrivatePipeWire {
public:
    static constexpr std::chrono::seconds kWait{20};

    // Under `root` (made if missing).
    explicit PrivatePipeWire(std::filesystem::path root);
    ~PrivatePipeWire();
    PrivatePipeWire(const PrivatePipeWire&) = delete;
    PrivatePipeWire& operator=(const PrivatePipeWire&) = delete;

    // Starts all four and waits until the session manager has published its metadata and the
    // PulseAudio server answers. False with the reason (and the servers' logs) in error().
    bool start();
    void stop();
    // Ends WirePlumber, or PipeWire with its two clients, and starts it again, ready.
    bool restartSessionManager();
    bool restartServer();
    // Stops the PipeWire server (SIGSTOP by its pid) for `length` and lets it go on (SIGCONT), as
    // a busy desktop does now and then; false when it is not running.
    bool stall(std::chrono::milliseconds length);

    const std::string& error() const { return error_; }
    const std::filesystem::path& root() const { return root_; }

    // Runs a client of the server (pw-cli, pw-link, pactl ...) to its end: its exit code and what
    // it printed; exit code -1 when it did not end within kWait.
    struct Output {
        int exitCode = -1;
        std::string text;
    };
    static Output run(const std::vector<std::string>& command);
    // Starts a client that runs until it is interrupted (pw-record, parec ...), its output into
    // `log`; -1 when it cannot start. interrupt() sends it SIGINT and reaps it: false when it did
    // not end within kWait (it is killed then).
    static pid_t startClient(const std::vector<std::string>& command, const std::string& log);
    static bool interrupt(pid_t pid);
    // Waits for a client that ends by itself (pw-play); false when it did not end in kWait.
    static bool waitForEnd(pid_t pid);
    // The id of the node of that name ("node.name"), from pw-cli; none when there is none.
    static std::optional<unsigned> nodeId(const std::string& name);
    // Polls `done` until it holds or kWait passes; false then.
    static bool waitUntil(const std::function<bool()>& done);

private:
    struct Child {
        std::string name;
        pid_t pid = -1;
    };
    // PipeWire, WirePlumber and pipewire-pulse, each ready before the next.
    bool startServers();
    bool startChild(const std::string& program, const std::vector<std::string>& arguments);
    void stopChild(const std::string& name);
    bool serverReady();
    bool sessionManagerReady();
    bool pulseReady();
    bool fail(const std::string& reason);
    std::string logs() const;

    std::filesystem::path root_;
    std::vector<Child> children_;
    pid_t busPid_ = -1;
    std::string error_;
};

}  // namespace vm::test
